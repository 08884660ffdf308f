// The page shell of this build, as the embedded table holds it: exactly the elements the host
// expects, in order, naming files that are in the table, with no inline script or style.
#include "webview/assets/assets.hpp"

#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace brumo::assets {
namespace {

// One tag with the text that led up to it. The text inside an element therefore sits on its end
// tag: the words of a title are found on /title.
struct Tag {
    std::string name; // lower case; "/name" for an end tag
    std::map<std::string, std::string> attributes;
    std::string text_before; // text between the previous tag and this one
};

// A small tokenizer for well-formed markup: start and end tags with quoted or bare attributes.
std::vector<Tag> tokenize(std::string_view html, std::string& error) {
    std::vector<Tag> tags;
    std::size_t at = 0;
    std::string text;
    while (at < html.size()) {
        if (html[at] != '<') {
            text += html[at++];
            continue;
        }
        // The first closing bracket ends the tag, so the markup read here must not hold one inside
        // an attribute value.
        const std::size_t end = html.find('>', at);
        if (end == std::string_view::npos) {
            error = "unterminated tag";
            return tags;
        }
        std::string_view inside = html.substr(at + 1, end - at - 1);
        at = end + 1;
        // The slash of a self-closing element is dropped, so such an element yields a start tag
        // and no end tag.
        if (!inside.empty() && inside.back() == '/') {
            inside.remove_suffix(1);
        }
        Tag tag;
        tag.text_before = text;
        text.clear();
        std::size_t i = 0;
        while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) {
            tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(inside[i++])));
        }
        while (i < inside.size()) {
            while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i])))
                ++i;
            std::string name;
            while (i < inside.size() && inside[i] != '=' &&
                   !std::isspace(static_cast<unsigned char>(inside[i]))) {
                name += inside[i++];
            }
            // Stays empty for a bare attribute: crossorigin without an equals sign is stored with
            // the value "".
            std::string value;
            if (i < inside.size() && inside[i] == '=') {
                ++i;
                const char quote = i < inside.size() ? inside[i] : 0;
                if (quote == '"' || quote == '\'') {
                    const std::size_t close = inside.find(quote, i + 1);
                    value = std::string(inside.substr(i + 1, close - i - 1));
                    i = close + 1;
                } else {
                    while (i < inside.size() &&
                           !std::isspace(static_cast<unsigned char>(inside[i])))
                        value += inside[i++];
                }
            }
            // White space at the end of a tag leaves a last round with no name. In a meta tag
            // closed by a space and a slash, the slash is already gone and the space has just been
            // skipped, so there is nothing to store.
            if (!name.empty()) {
                tag.attributes[name] = value;
            }
        }
        tags.push_back(std::move(tag));
    }
    // White space such as a final newline is accepted after the last tag. error is written on
    // failure and not cleared on success, so the caller has to pass it in empty.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        error = "text after the last tag";
    }
    return tags;
}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

TEST(PageShell, HasExactlyTheShellsElementsInOrder) {
    const AssetTable table = embedded_asset_table();
    const auto body = table.get("/index.html");
    ASSERT_TRUE(body.has_value()) << "the table has no /index.html";
    const std::string html(body->begin(), body->end());

    ASSERT_EQ(html.rfind("<!doctype html>", 0), 0u) << "starts with the document type";
    std::string error;
    // The document type is 15 characters long and is cut off first, since the tokenizer would
    // otherwise report it as a tag.
    const auto tags = tokenize(std::string_view(html).substr(15), error);
    ASSERT_TRUE(error.empty()) << error;

    const std::vector<std::string> expected = {
        "html",    "head", "meta",  "link", "meta", "title", "/title", "script",
        "/script", "link", "/head", "body", "div",  "/div",  "/body",  "/html"};
    std::vector<std::string> names;
    for (const Tag& t : tags) {
        names.push_back(t.name);
    }
    // The checks below address tags by position, for example 3 for the icon link, 7 for the script
    // and 12 for the mount div. A mismatch has to stop the test here, or they would read the wrong
    // tags or run past the end.
    ASSERT_EQ(names, expected) << html;

    // Returns a copy, so the [] used below may add a missing key without touching tags, which is
    // const. A missing href then reads as "", and the comparison after it fails because the actual
    // map has no such entry.
    const auto attrs = [&](std::size_t i) { return tags[i].attributes; };
    using Attributes = std::map<std::string, std::string>;
    EXPECT_EQ(attrs(0), (Attributes{{"lang", "en"}}));
    EXPECT_EQ(attrs(2), (Attributes{{"charset", "UTF-8"}}));
    const std::string favicon = attrs(3)["href"];
    EXPECT_EQ(attrs(3),
              (Attributes{{"rel", "icon"}, {"type", "image/svg+xml"}, {"href", favicon}}));
    EXPECT_EQ(attrs(4), (Attributes{{"name", "viewport"},
                                    {"content", "width=device-width, initial-scale=1.0"}}));
    EXPECT_EQ(tags[6].text_before, "Brumo") << "the title";
    const std::string script = attrs(7)["src"];
    EXPECT_EQ(attrs(7), (Attributes{{"type", "module"}, {"crossorigin", ""}, {"src", script}}));
    EXPECT_TRUE(tags[8].text_before.empty()) << "the script element is empty";
    const std::string style = attrs(9)["href"];
    EXPECT_EQ(attrs(9), (Attributes{{"rel", "stylesheet"}, {"crossorigin", ""}, {"href", style}}));
    EXPECT_EQ(attrs(12), (Attributes{{"id", "root"}}));
    EXPECT_TRUE(tags[13].text_before.empty()) << "the mount element is empty";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Tag 6 is the end tag of the title, whose text was checked above; around the other tags
        // nothing but white space may stand.
        if (i != 6) {
            EXPECT_TRUE(blank(tags[i].text_before)) << "text before <" << tags[i].name << ">";
        }
    }

    // The names are the build's: hashed script and stylesheet, all present in the table.
    EXPECT_EQ(favicon.size() > 4 && favicon.substr(favicon.size() - 4) == ".svg", true) << favicon;
    EXPECT_EQ(script.rfind("/assets/index-", 0), 0u) << script;
    EXPECT_EQ(script.substr(script.size() - 3), ".js");
    EXPECT_EQ(style.rfind("/assets/index-", 0), 0u) << style;
    EXPECT_EQ(style.substr(style.size() - 4), ".css");
    for (const std::string& key : {favicon, script, style}) {
        EXPECT_NE(table.find(key), nullptr) << key << " is not in the table";
    }
    // No inline script means no inline-script hash; the one script has its hash.
    EXPECT_EQ(table.csp_hashes("/index.html").size(), table.script_hashes().size());
    ASSERT_EQ(table.script_hashes().size(), 1u);
    EXPECT_EQ(table.script_hashes()[0].size(), 53u);
}

TEST(PageShell, IsServedForTheRootAndTheScriptAsJavascript) {
    const AssetTable table = embedded_asset_table();
    const auto root = serve(table, "/");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->mime_type, "text/html");
    for (const Entry& entry : table.entries()) {
        const auto served = serve(table, entry.key);
        ASSERT_TRUE(served.has_value()) << entry.key;
        // serve replaces invalid UTF-8 in HTML, so this equality also demands that the embedded
        // HTML is valid UTF-8.
        EXPECT_EQ(served->body, table.get(entry.key).value()) << entry.key;
        const std::string_view key = entry.key;
        if (key.ends_with(".js")) {
            // An HTML signature in the content wins over the extension, so a script that began
            // with an HTML tag would fail here.
            EXPECT_EQ(served->mime_type, "text/javascript") << key;
        } else if (key.ends_with(".css")) {
            EXPECT_EQ(served->mime_type, "text/css") << key;
        } else if (key.ends_with(".svg")) {
            EXPECT_EQ(served->mime_type, "image/svg+xml") << key;
        }
    }
}

} // namespace
} // namespace brumo::assets
