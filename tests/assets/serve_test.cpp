/*
 * Turns sample files into an asset table and checks what a request path gets back from it: bytes,
 * media type or an error. The fixture builds the table, wraps it in a view and takes from that the
 * AssetTable the tests query, in that order. A request is percent-decoded, formed into a key,
 * looked up, retried under fallback keys and at last answered with the page shell. The later tests
 * call the typing, decoding and key-forming functions directly, with no table between.
 */
#include "generator.hpp"
#include "webview/assets/assets.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brumo::assets {
namespace {

using asset_table::SourceFile;

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
std::string text(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

const std::string kShell =
    "<!doctype html>\n<html lang=\"en\">\n  <head>\n    <title>Brumo</title>\n  </head>\n"
    "  <body><div id=\"root\"></div></body>\n</html>\n";
const std::string kScript = "import{a as b}from\"x\";console.log(b);\n";

std::vector<SourceFile> page_files() {
    return {
        {"/index.html", bytes(kShell)},
        {"/assets/index-CicoaqUG.js", bytes(kScript)},
        {"/assets/index-CFgqsDtP.css", bytes("body{margin:0}")},
        {"/flame.svg", bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>")},
        {"/about.html", bytes("<!DOCTYPE html><title>About</title>")},
        {"/docs/index.html", bytes("<html><body>docs</body></html>")},
        {"/data.json", bytes("{\"a\":1}")},
        {"/notes.txt", bytes("plain words")},
        {"/picture.png", bytes("\x89PNG\r\n\x1a\n....")},
        {"/blob", bytes("\x01\x02\x03")},
        {"/looks-like.js", bytes("  <DIV class=x>hi</DIV>")},
        {"/broken.html", bytes("<p>caf\xE9</p>")},
    };
}

// gtest constructs the fixture anew for each test, so a table is built per test. Members are
// destroyed in reverse order of declaration: table_ and view_ go before the built_ they were made
// from, so keep that order.
class Serve : public ::testing::Test {
  protected:
    void SetUp() override {
        built_ = asset_table::build_table(page_files(), 5).value();
        view_ = std::make_unique<asset_table::TableView>(built_);
        table_ = view_->asset_table();
    }
    asset_table::Table built_;
    std::unique_ptr<asset_table::TableView> view_;
    AssetTable table_;
};

// The key column shows which fallback matched: /about is found as /about.html, /docs as
// /docs/index.html, and /settings, which has neither form in the table, as /index.html. The type
// is worked out separately, from the path asked for and the content.
TEST_F(Serve, FindsTheAssetAndItsTypeWithTheFallbacks) {
    struct Case {
        std::string path;
        std::string key; // the asset whose bytes come back
        std::string mime;
    };
    const std::vector<Case> cases = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/index.html/", "/index.html", "text/html"},
        {"/settings", "/index.html", "text/html"}, // by content: no extension
        {"/settings/", "/index.html", "text/html"},
        {"/about", "/about.html", "text/html"},
        {"/docs", "/docs/index.html", "text/html"},
        {"/docs/", "/docs/index.html", "text/html"},
        {"/assets/index-CicoaqUG.js", "/assets/index-CicoaqUG.js", "text/javascript"},
        {"/assets/index-CFgqsDtP.css", "/assets/index-CFgqsDtP.css", "text/css"},
        {"/flame.svg", "/flame.svg", "image/svg+xml"},
        {"/data.json", "/data.json", "application/json"},
        {"/notes.txt", "/notes.txt", "text/plain"},
        {"/picture.png", "/picture.png", "image/png"},     // by signature
        {"/blob", "/blob", "application/octet-stream"},    // no "." in the path
        {"/looks-like.js", "/looks-like.js", "text/html"}, // the signature wins
        // Percent-encoding: one character, a slash, and upper/lower hex digits.
        {"/assets/index-Cico%61qUG.js", "/assets/index-CicoaqUG.js", "text/javascript"},
        {"/assets%2Findex-CicoaqUG.js", "/assets/index-CicoaqUG.js", "text/javascript"},
        {"/assets/index-CicoaqUG%2ejs", "/assets/index-CicoaqUG.js", "text/javascript"},
        // Keys compare exactly: another case names no asset.
        {"/INDEX.HTML", "/index.html", "text/html"},
        {"/assets/INDEX-CICOAQUG.JS", "/index.html", "text/html"},
        {"/Assets/index-CicoaqUG.js", "/index.html", "text/html"},
    };
    for (const Case& c : cases) {
        const auto served = serve(table_, c.path);
        ASSERT_TRUE(served.has_value()) << c.path;
        EXPECT_EQ(text(served->body), text(table_.get(c.key).value())) << c.path;
        EXPECT_EQ(served->mime_type, c.mime) << c.path;
    }
}

// Hostile or malformed paths never leave the table: they name an asset or get the shell.
TEST_F(Serve, BadPathsEndInAnAssetOrTheShell) {
    struct Case {
        std::string path;
        std::string key;
    };
    // A .. part is kept, not resolved: /assets/../assets/index-CicoaqUG.js would name the script
    // if it were, but as a key it matches nothing and gets the shell. The length 15 counts the 11
    // characters of /index.html, the NUL and .js; without it the string would end at the NUL and
    // the row would just repeat /index.html.
    const std::vector<Case> cases = {
        {"//assets//index-CicoaqUG.js", "/assets/index-CicoaqUG.js"},
        {"/assets\\index-CicoaqUG.js", "/assets/index-CicoaqUG.js"},
        {"/assets%5Cindex-CicoaqUG.js", "/assets/index-CicoaqUG.js"},
        {"/./assets/./index-CicoaqUG.js", "/assets/index-CicoaqUG.js"},
        {"/assets/index-CicoaqUG.js//", "/assets/index-CicoaqUG.js"},
        {"//", "/index.html"},
        {"///", "/index.html"},
        {"/../index.html", "/index.html"},
        {"/assets/../assets/index-CicoaqUG.js", "/index.html"},
        {"/..", "/index.html"},
        {"/../../../../etc/passwd", "/index.html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
        {"/..\\..\\windows\\win.ini", "/index.html"},
        {"/C:/Windows/win.ini", "/index.html"},
        {"/%ff%fe", "/index.html"},
        {"/\xff\xfe\xfd", "/index.html"},
        {"/%C3%28", "/index.html"},
        {"/%ED%A0%80", "/index.html"}, // an encoded surrogate
        {"/%", "/index.html"},
        {"/%zz", "/index.html"},
        {"/%4", "/index.html"},
        {"/%00", "/index.html"},
        {"/index.html%00", "/index.html"},
        {std::string("/index.html\0.js", 15), "/index.html"},
        {"/?", "/index.html"},
        {"/" + std::string(10000, 'a'), "/index.html"},
        {"/" + std::string(5000, '/'), "/index.html"},
    };
    for (const Case& c : cases) {
        const auto served = serve(table_, c.path);
        ASSERT_TRUE(served.has_value()) << c.path;
        EXPECT_EQ(text(served->body), text(table_.get(c.key).value())) << c.path;
    }
}

TEST_F(Serve, TypesByTheRequestPathNotTheFallbackKey) {
    // "/about" falls back to "/about.html": the path has no ".", the content is HTML.
    EXPECT_EQ(serve(table_, "/about")->mime_type, "text/html");
    // A fallback to the shell from a ".js" path is typed by its content, not as a script.
    EXPECT_EQ(serve(table_, "/assets/gone-1234.js")->mime_type, "text/html");
}

TEST_F(Serve, ServesHtmlAsTextWithInvalidUtf8Replaced) {
    const auto served = serve(table_, "/broken.html");
    ASSERT_TRUE(served.has_value());
    // 0xE9 opens a three-byte UTF-8 sequence, but the byte after it does not continue one, so that
    // single byte becomes U+FFFD, written EF BF BD, and the text behind it is kept.
    EXPECT_EQ(text(served->body), "<p>caf\xEF\xBF\xBD</p>");
    // Other assets come back byte for byte.
    EXPECT_EQ(text(serve(table_, "/blob")->body), "\x01\x02\x03");
}

TEST_F(Serve, ABodyThatDoesNotDecompressCountsAsMissing) {
    // The same table with the script's body cut short and the shell's body garbled.
    std::vector<Entry> files(table_.entries().begin(), table_.entries().end());
    // Rebuilds the array a lookup indexes: slot s holds file file_in_slot[s]. Seed and
    // displacements stay as built, so a key has to stay in its slot or the lookup would miss it.
    std::vector<Entry> slots(built_.files.size());
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff};
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const std::size_t i = built_.file_in_slot[s];
        slots[s] = {built_.files[i].key, built_.bodies[i]};
        if (built_.files[i].key == "/assets/index-CicoaqUG.js") {
            slots[s].body = slots[s].body.first(slots[s].body.size() / 2);
        }
    }
    // The tables further down are made from this same data after slots has been edited, which
    // works because data refers to the vector instead of holding a copy. So slots must not be
    // resized while data is in use.
    TableData data{built_.layout.seed, built_.layout.displacements, slots, files, {}, {}};
    const AssetTable cut(data);
    EXPECT_FALSE(cut.get("/assets/index-CicoaqUG.js").has_value());
    // A body that fails to decompress is treated like an absent key, so the request moves on
    // through the fallbacks to the intact shell.
    EXPECT_EQ(text(serve(cut, "/assets/index-CicoaqUG.js")->body), kShell);

    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].key == "/index.html") {
            slots[s].body = garbage;
        }
    }
    const AssetTable no_shell(data);
    const auto served = serve(no_shell, "/settings");
    ASSERT_FALSE(served.has_value());
    // Nothing is left to serve: /settings matches no asset and the shell is garbled. The error
    // names the path asked for, without its leading slash, not the last key tried.
    EXPECT_EQ(served.error(), "asset not found: settings");
    // Trailing bytes after a complete stream are refused too.
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].key == "/index.html") {
            slots[s].body = {};
        }
    }
    EXPECT_FALSE(AssetTable(data).get("/index.html").has_value());
}

TEST(ServeEmptyTable, FailsWithAssetNotFound) {
    const AssetTable empty;
    EXPECT_FALSE(empty.get("/index.html").has_value());
    const auto served = serve(empty, "/");
    ASSERT_FALSE(served.has_value());
    // The message says index.html although the request was /, because the root path has been
    // turned into that name before the lookup fails.
    EXPECT_EQ(served.error(), "asset not found: index.html");
}

TEST(MimeType, FollowsTheExtensionTable) {
    // An extension outside the table gives text/html, as gz does for a.tar.gz and the empty one
    // for "a.". A path with no dot at all gives application/octet-stream. The dot is sought in the
    // whole path, so dir.v2/file counts as having one although its last part has none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.css", "text/css"},
        {"a.less", "text/css"},
        {"a.sass", "text/css"},
        {"a.styl", "text/css"},
        {"a.csv", "text/csv"},
        {"a.html", "text/html"},
        {"a.ico", "image/vnd.microsoft.icon"},
        {"a.js", "text/javascript"},
        {"a.mjs", "text/javascript"},
        {"a.json", "application/json"},
        {"a.jsonld", "application/ld+json"},
        {"a.mp4", "video/mp4"},
        {"a.bin", "application/octet-stream"},
        {"a.rtf", "application/rtf"},
        {"a.svg", "image/svg+xml"},
        {"a.txt", "text/plain"},
        {"a.woff3", "text/html"},
        {"a.tar.gz", "text/html"},
        {"noext", "application/octet-stream"},
        {"dir.v2/file", "text/html"},
        {"a.", "text/html"},
    };
    const auto plain = bytes("just some words");
    for (const auto& [path, mime] : cases) {
        EXPECT_EQ(mime_type(path, plain), mime) << path;
    }
}

TEST(MimeType, SvgGoesByExtensionAloneAndHtmlBySignature) {
    EXPECT_EQ(mime_type("x.svg", bytes("<!doctype html><html>")), "image/svg+xml");
    struct Case {
        std::string content;
        bool html;
    };
    // A tag name counts in either letter case, after optional leading white space, if a space or
    // the closing bracket follows it. So p matches through the space before class, while html with
    // nothing or a tab after it does not, and bx is not taken for b.
    const std::vector<Case> cases = {
        {"<!DOCTYPE HTML>", true},
        {"<!doctype html>", true},
        {"<html>", true},
        {"\n\t\r\x0c <BODY x>", true},
        {"<b>", true},
        {"<br>", true},
        {"<p class>", true},
        {"<a href=x>", true},
        {"<!-- c -->", true},
        {"<h1>", true},
        {"<table>", true},
        {"<style>", true},
        {"<script>", true},
        {"<iframe>", true},
        {"<title>", true},
        {"<div>", true},
        {"<font>", true},
        {"<head>", true},
        {"<html", false},
        {"<htm>", false},
        {"<bx>", false},
        {"x<html>", false},
        {"<html\t>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mime_type("page.js", bytes(c.content)), c.html ? "text/html" : "text/javascript")
            << c.content;
    }
}

TEST(PercentDecode, DecodesAsUtf8AndReplacesWhatIsNotUtf8) {
    EXPECT_EQ(percent_decode_lossy("/a%20b"), "/a b");
    EXPECT_EQ(percent_decode_lossy("%E5%90%8D"), "名");
    EXPECT_EQ(percent_decode_lossy("%e5%90%8d"), "名");
    EXPECT_EQ(percent_decode_lossy("%"), "%");
    EXPECT_EQ(percent_decode_lossy("%4"), "%4");
    EXPECT_EQ(percent_decode_lossy("%g0"), "%g0");
    EXPECT_EQ(percent_decode_lossy("%ff"), "\xEF\xBF\xBD");
    EXPECT_EQ(percent_decode_lossy("%E5%90"), "\xEF\xBF\xBD"); // cut short: one replacement
    // C0 cannot start a valid sequence and 80 cannot stand alone, so the two bytes are replaced
    // separately.
    EXPECT_EQ(percent_decode_lossy("%C0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // overlong
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubsequence) {
    EXPECT_EQ(utf8_lossy("abc"), "abc");
    EXPECT_EQ(utf8_lossy("\xF0\x9F\x94\xA5"), "\xF0\x9F\x94\xA5"); // a four-byte character
    // These three bytes are a correct start of a four-byte character, so together they become one
    // replacement; in the next case the x after them survives.
    EXPECT_EQ(utf8_lossy("\xF0\x9F\x94"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_lossy("\xF0\x9F\x94x"), "\xEF\xBF\xBDx");
    // After ED the second byte may be 9F at most, so A0 does not continue the sequence and the
    // three bytes are replaced one by one. After F4 the limit is 8F, so F4 90 80 80 gives four.
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // above U+10FFFF
    EXPECT_EQ(utf8_lossy(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(FormKey, RootsThePathAndJoinsItsPartsWithSlashes) {
    EXPECT_EQ(form_key("index.html"), "/index.html");
    EXPECT_EQ(form_key("/index.html"), "/index.html");
    // Empty parts are dropped and a backslash splits like a slash, so several spellings meet in
    // one key. In the next case a/./b/ splits into a, a dot, b and an empty part, which leaves
    // /a/b.
    EXPECT_EQ(form_key("a//b\\c"), "/a/b/c");
    EXPECT_EQ(form_key("a/./b/"), "/a/b");
    EXPECT_EQ(form_key("a/../b"), "/a/../b"); // kept: no such key exists
    EXPECT_EQ(form_key(""), "/");
}

} // namespace
} // namespace brumo::assets
