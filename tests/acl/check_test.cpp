// The access check against the main window's resolved table.
#include "acl_print.hpp"
#include "webview/acl/acl.hpp"

#include <gtest/gtest.h>

namespace brumo::acl {
namespace {

using nlohmann::json;
using namespace std::string_view_literals;

// Resolved on first use and then shared by the tests, which can only read it through the const
// reference.
const ResolvedAcl& main_acl() {
    static const ResolvedAcl acl = resolve_main_capability();
    return acl;
}

// A local page in window "main" and web view "main", so that a test using it varies the key alone.
// The key stays a view, which keeps any NUL bytes in it.
Caller from_main(std::string_view key) {
    return Caller{key, "main", "main", true};
}

// The web view label is not part of a row; the loop sets it to "main" throughout.
struct Case {
    std::string_view key;
    std::string_view window;
    bool local;
    bool admitted;
};

// A key that is admitted for the main window is repeated with another window and with a remote
// page, to show that the key alone is not enough. The refused window, dialog, fs and app commands
// sit beside admitted ones of the same plug-in, so admitting one command must not open its
// neighbours.
TEST(Check, AdmitsAndRefusesAsTheCapabilitySays) {
    const std::vector<Case> cases{
        {"get_mp3_metadata", "main", true, true},
        {"log_to_file", "main", true, true},
        {"get_mp3_metadata", "settings", true, false}, // another window
        {"get_mp3_metadata", "main", false, false},    // a remote page
        {"plugin:dialog|open", "main", false, false},
        {"plugin:window|set_size", "main", true, true},
        {"plugin:window|center", "main", true, true},
        {"plugin:window|set_position", "main", true, true},
        {"plugin:window|set_title", "main", true, false},
        {"plugin:window|close", "main", true, false},
        {"plugin:dialog|message", "main", true, true},
        {"plugin:dialog|open", "main", true, true},
        {"plugin:dialog|save", "main", true, true},
        {"plugin:dialog|confirm", "main", true, false},
        {"plugin:dialog|ask", "main", true, false},
        {"plugin:opener|open_url", "main", true, true},
        {"plugin:opener|reveal_item_in_dir", "main", true, true},
        {"plugin:opener|open_path", "main", true, true},
        {"plugin:fs|read_file", "main", true, true},
        {"plugin:fs|exists", "main", true, true},
        {"plugin:fs|copy_file", "main", true, false},
        {"plugin:app|toolkit_version", "main", true, true},
        {"plugin:app|app_hide", "main", true, false},
        {"plugin:webview|create_webview", "main", true, false},
        {"plugin:menu|new", "main", true, true},
        {"plugin:unknown|thing", "main", true, false},
    };
    for (const Case& c : cases) {
        auto result = check(main_acl(), Caller{c.key, c.window, "main", c.local});
        EXPECT_EQ(result.has_value(), c.admitted) << c.key << " from " << c.window;
        // The text is compared only on refusal, as an admission has no error to read.
        if (!result) {
            EXPECT_EQ(result.error(), "Command " + std::string(c.key) + " not allowed by ACL");
        }
    }
}

// Only the whole key, byte for byte: no prefix, case folding, trimming or NUL cut-off.
TEST(Check, NearMissKeysAreRefused) {
    // The sv suffix matters for the two keys with a NUL. Built from a plain literal, the view
    // would stop at the NUL and become "get_mp3_metadata", which is admitted, and the test would
    // fail for the wrong reason.
    const std::vector<std::string_view> keys{
        "Get_mp3_metadata",
        "GET_MP3_METADATA",
        "get_mp3_metadata ",
        " get_mp3_metadata",
        "get_mp3_metadata\n",
        "get_mp3_metadata\0"sv,
        "get_mp3_metadata\0x"sv,
        "get_mp3_metadat",
        "get_mp3_metadata2",
        "plugin:window|set_size2",
        "plugin:window|set_siz",
        "plugin:window|Set_size",
        "plugin:Window|set_size",
        "plugin:window|set-size",
        "plugin:window|",
        "plugin:window",
        "plugin:",
        "plugin:core:window|set_size",
        "window|set_size",
        "set_size",
        "",
    };
    for (std::string_view key : keys) {
        auto result = check(main_acl(), from_main(key));
        ASSERT_FALSE(result) << "admitted: " << std::string(key);
        std::string expected = "Command ";
        // Appended by pointer and length, so that a NUL inside the key is expected in the message
        // too.
        expected.append(key.data(), key.size());
        expected += " not allowed by ACL";
        EXPECT_EQ(result.error(), expected);
    }
}

TEST(Check, RefusalTextIsWhole) {
    auto result = check(main_acl(), from_main("plugin:dialog|confirm"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Command plugin:dialog|confirm not allowed by ACL");
    // refusal_text builds the same sentence without a check, which lets other tests use it for
    // their expected value.
    EXPECT_EQ(refusal_text("Get_mp3_metadata"), "Command Get_mp3_metadata not allowed by ACL");
}

// The capability names windows only, so a web view labelled "main" in another window is out.
TEST(Check, WebViewLabelDoesNotStandInForTheWindow) {
    EXPECT_FALSE(check(main_acl(), Caller{"get_mp3_metadata", "other", "main", true}));
    EXPECT_TRUE(check(main_acl(), Caller{"get_mp3_metadata", "main", "anything", true}));
    // Window labels are matched exactly as well: neither a capital letter nor a trailing space is
    // forgiven.
    EXPECT_FALSE(check(main_acl(), Caller{"get_mp3_metadata", "Main", "main", true}));
    EXPECT_FALSE(check(main_acl(), Caller{"get_mp3_metadata", "main ", "main", true}));
}

// The entry count and the scopes are separate matters. read_file is admitted by two entries, yet
// its command scope holds a single "**" path, as not every entry brings a scope. The global scope
// belongs to the plug-in, so all three opener commands carry the url list, even those that work on
// paths.
TEST(Check, ScopesHandedToThePlugins) {
    const Scope path_any{{json{{"path", "**"}}}, {}};
    const Scope urls{{json{{"url", "mailto:*"}}, json{{"url", "tel:*"}}, json{{"url", "http://*"}},
                      json{{"url", "https://*"}}},
                     {}};
    struct Row {
        std::string_view key;
        std::size_t entries;
        Scope command, global;
    };
    const std::vector<Row> rows{
        {"plugin:fs|read_file", 2, path_any, Scope{}},
        {"plugin:fs|write_file", 1, path_any, Scope{}},
        {"plugin:fs|remove", 1, path_any, Scope{}},
        {"plugin:fs|read_dir", 1, Scope{}, Scope{}},
        {"plugin:fs|scope-app-index", 1, Scope{}, Scope{}},
        {"plugin:opener|reveal_item_in_dir", 2, path_any, urls},
        {"plugin:opener|open_path", 1, path_any, urls},
        {"plugin:opener|open_url", 1, Scope{}, urls},
        {"plugin:window|set_size", 1, Scope{}, Scope{}},
        {"get_mp3_metadata", 1, Scope{}, Scope{}},
    };
    for (const Row& row : rows) {
        auto admission = check(main_acl(), from_main(row.key));
        ASSERT_TRUE(admission) << row.key;
        EXPECT_EQ(admission->entries.size(), row.entries) << row.key;
        EXPECT_EQ(admission->command_scope, row.command) << row.key;
        EXPECT_EQ(admission->global_scope, row.global) << row.key;
        // The scope made for the plug-in must carry over both halves unchanged.
        CallScope scope = admission->scope();
        EXPECT_EQ(scope.command, row.command) << row.key;
        EXPECT_EQ(scope.global, row.global) << row.key;
    }
}

// Patterns, remote pages and the denied table, on a small table of their own.
ResolvedAcl synthetic_acl() {
    // Entry one admits local pages in windows "editor-*", entry two remote pages of one site in
    // "main", and entry three local pages by web view label, whatever the window. The numbers 1
    // and 2 are keys into command_scopes, so they must agree with the assignments below; nullopt
    // means that the entry has no scope.
    ResolvedAcl acl;
    acl.allowed["plugin:demo|run"] = {
        ResolvedEntry{{true, {}}, {"editor-*"}, {}, 1},
        ResolvedEntry{{false, {"https://app.example/*"}}, {"main"}, {}, 2},
        ResolvedEntry{{true, {}}, {}, {"preview-[0-9]"}, std::nullopt},
    };
    acl.allowed["plugin:demo|stop"] = {ResolvedEntry{{true, {}}, {"*"}, {}, std::nullopt}};
    // The same command is allowed in all windows and denied in "locked", so the test can show that
    // the denial wins.
    acl.denied["plugin:demo|stop"] = {ResolvedEntry{{true, {}}, {"locked"}, {}, std::nullopt}};
    acl.command_scopes[1] = Scope{{json{{"path", "/editor/**"}}}, {}};
    acl.command_scopes[2] = Scope{{json{{"path", "/remote/**"}}}, {json{{"path", "/remote/x"}}}};
    // Keyed by the plug-in's name alone, the part of the command key between "plugin:" and the
    // bar.
    acl.global_scopes["demo"] = Scope{{json{{"path", "/shared/*"}}}, {}};
    return acl;
}

TEST(Check, LabelPatternsRemotePagesAndDenials) {
    const ResolvedAcl acl = synthetic_acl();
    struct Row {
        Caller caller;
        std::optional<std::size_t> kept; // nullopt: refused
    };
    // "editor-" is admitted because the star also matches nothing, while "editor" lacks the dash.
    // "preview-33" fails because [0-9] stands for one character. The remote page in "editor-1" is
    // refused although both halves occur in the table: its window is in a local entry and its
    // address in the entry for "main", and one entry has to match on all points.
    const std::vector<Row> rows{
        {{"plugin:demo|run", "editor-1", "x", true}, 1},
        {{"plugin:demo|run", "editor-", "x", true}, 1},
        {{"plugin:demo|run", "editor", "x", true}, std::nullopt},
        {{"plugin:demo|run", "main", "x", true}, std::nullopt}, // main admits remote pages only
        {{"plugin:demo|run", "main", "x", false, "https://app.example/page"}, 1},
        {{"plugin:demo|run", "main", "x", false, "https://evil.example/page"}, std::nullopt},
        {{"plugin:demo|run", "editor-1", "x", false, "https://app.example/page"}, std::nullopt},
        {{"plugin:demo|run", "other", "preview-3", true}, 1},
        {{"plugin:demo|run", "other", "preview-33", true}, std::nullopt},
        {{"plugin:demo|stop", "anything", "x", true}, 1},
        {{"plugin:demo|stop", "locked", "x", true}, std::nullopt},
    };
    for (const Row& row : rows) {
        auto result = check(acl, row.caller);
        std::string what =
            std::string(row.caller.window_label) + "/" + std::string(row.caller.webview_label);
        // Once this holds, result and row.kept are both set or both empty, so reading *row.kept
        // below is sound.
        ASSERT_EQ(result.has_value(), row.kept.has_value()) << what;
        if (result)
            EXPECT_EQ(result->entries.size(), *row.kept) << what;
        else
            EXPECT_EQ(result.error(), refusal_text(row.caller.key));
    }
}

// All three entries are passed in, though no single caller would match them all, because this
// function joins scopes without asking who calls. Entries one and two add their allow lists in
// order, two adds its deny list, and three adds nothing.
TEST(Check, ScopeForCallJoinsTheKeptEntries) {
    const ResolvedAcl acl = synthetic_acl();
    const auto& entries = acl.allowed.at("plugin:demo|run");
    CallScope scope = scope_for_call(acl, "plugin:demo|run", entries);
    EXPECT_EQ(scope.command, (Scope{{json{{"path", "/editor/**"}}, json{{"path", "/remote/**"}}},
                                    {json{{"path", "/remote/x"}}}}));
    EXPECT_EQ(scope.global, acl.global_scopes.at("demo"));
    // The key "other" names no plug-in, so there is no global scope to find and an empty one comes
    // back.
    EXPECT_EQ(scope_for_call(acl, "other", entries).global, Scope{});
}

} // namespace
} // namespace brumo::acl
