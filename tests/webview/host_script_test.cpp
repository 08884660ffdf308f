// The host page script as each backend completes it, and its place in the test host's shell.
#include "webview/bridge/host_script.hpp"
#include "webview/http/test_host.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brumo::webview {
namespace {

// The page script is a fixed function source with a call appended, so the test checks both ends of
// the text and then parses the call's argument as JSON.
TEST(HostScript, IsTheOneSourceCalledWithTheBackendsConfiguration) {
    HostScriptConfig config;
    config.transport = HostScriptConfig::Transport::Http;
    config.endpoint = "/__brumo__/invoke";
    config.token = "abc";
    config.plugins = {"opener", "dialog", "fs"};
    std::string script = host_page_script(config);
    ASSERT_TRUE(script.starts_with(std::string(host_script_source()).substr(0, 40)));
    // The last match is taken because the source before it may hold the same three characters.
    // Three are cut for "})(" and three for ");\n", hence call + 3 and the 6 in the length.
    std::size_t call = script.rfind("})(");
    ASSERT_NE(call, std::string::npos);
    ASSERT_TRUE(script.ends_with(");\n"));
    auto settings = nlohmann::json::parse(script.substr(call + 3, script.size() - call - 6));
    EXPECT_EQ(settings["transport"], "http");
    EXPECT_EQ(settings["token"], "abc");
    EXPECT_EQ(settings["windowLabel"], "main");
    EXPECT_EQ(settings["plugins"], (nlohmann::json{"opener", "dialog", "fs"}));

    config.transport = HostScriptConfig::Transport::WebKit;
    EXPECT_NE(host_page_script(config).find("\"transport\":\"webkit\""), std::string::npos);
}

TEST(TestHostShell, PutsTheHostScriptFirstInTheHead) {
    std::string html = "<!doctype html>\n<html lang=\"en\">\n  <HEAD data-x=\"1\">\n"
                       "    <script type=\"module\" src=\"/assets/index.js\"></script>\n";
    // A literal closing tag inside the string would end the script element early. "<\/script>"
    // means the same to JavaScript but not to the HTML parser.
    std::string out = http::inject_host_script(html, "var a = '</script>';");
    EXPECT_EQ(out, "<!doctype html>\n<html lang=\"en\">\n  <HEAD data-x=\"1\">"
                   "<script>var a = '<\\/script>';</script>\n"
                   "    <script type=\"module\" src=\"/assets/index.js\"></script>\n");
    // Without a head the script goes to the very front.
    EXPECT_EQ(http::inject_host_script("<div></div>", "x()"), "<script>x()</script><div></div>");
}

} // namespace
} // namespace brumo::webview
