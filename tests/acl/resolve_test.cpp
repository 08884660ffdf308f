// The main window's capability resolved against the built-in manifests, compared whole.
#include "acl_print.hpp"
#include "webview/acl/acl.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace brumo::acl {
namespace {

using nlohmann::json;

// Resolves the main window's capability against the built-in manifests and compares the result
// with a table built here by hand, then runs resolve() on small made-up manifests for rules the
// real capability does not exercise. The expected keys come from groups of a prefix and names;
// expected_acl() gives each key a plain entry and then overwrites the few that carry scopes. The
// later tests build their input with sample_manifests() and sample_capability() and reuse
// main_entry() for the expected entries. Errors are compared as whole strings, so their wording is
// part of what is tested.
struct KeyGroup {
    std::string prefix;
    std::vector<std::string> names; // in key order
};

const std::vector<KeyGroup>& expected_groups() {
    // Built on the first call and shared afterwards, so callers may keep the reference. An empty
    // prefix marks the application's own commands, whose keys are the bare names.
    static const std::vector<KeyGroup> groups{
        {"",
         {"delete_mp3", "get_mp3_artwork", "get_mp3_metadata", "log_to_file", "organize_mp3",
          "read_audio_file", "rename_mp3_file", "update_mp3_metadata"}},
        {"plugin:app|",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "toolkit_version", "version"}},
        {"plugin:dialog|", {"message", "open", "save"}},
        {"plugin:event|", {"emit", "emit_to", "listen", "unlisten"}},
        {"plugin:fs|",
         {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file",
          "read_text_file_lines", "read_text_file_lines_next", "remove", "scope-app-index",
          "scope-app-recursive", "write", "write_file"}},
        {"plugin:image|", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"plugin:menu|",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"plugin:opener|", {"open_path", "open_url", "reveal_item_in_dir"}},
        {"plugin:path|",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"plugin:resources|", {"close"}},
        {"plugin:tray|",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"plugin:webview|",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"plugin:window|",
         {"activity_name",
          "available_monitors",
          "center",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "scene_identifier",
          "set_position",
          "set_size",
          "theme",
          "title"}},
    };
    return groups;
}

// The entry a capability gives for local pages in the window main, with no remote URLs. Without an
// argument the entry has no scope of its own; a number refers to an entry of command_scopes.
ResolvedEntry main_entry(std::optional<int> scope_id = std::nullopt) {
    return ResolvedEntry{ExecutionContext{true, {}}, {"main"}, {}, scope_id};
}

ResolvedAcl expected_acl() {
    ResolvedAcl acl;
    for (const KeyGroup& group : expected_groups()) {
        // Each key first gets one unscoped entry; the assignments after the loops replace it where
        // the capability adds a scope.
        for (const std::string& name : group.names)
            acl.allowed[group.prefix + name] = {main_entry()};
    }
    // Two entries, because the command is granted twice: without a scope through fs:default and
    // with scope 1 through fs:allow-read-file. reveal_item_in_dir below has two for the same
    // reason.
    acl.allowed["plugin:fs|read_file"] = {main_entry(), main_entry(1)};
    // Scope numbers follow the order of the scoped permissions in the capability: read-file is 1,
    // write-file 2, remove 3, reveal-item-in-dir 4 and open-path 5. open, write_file and write
    // share number 2 because one permission allows all three.
    acl.allowed["plugin:fs|open"] = {main_entry(2)};
    acl.allowed["plugin:fs|write_file"] = {main_entry(2)};
    acl.allowed["plugin:fs|write"] = {main_entry(2)};
    acl.allowed["plugin:fs|remove"] = {main_entry(3)};
    acl.allowed["plugin:opener|reveal_item_in_dir"] = {main_entry(), main_entry(4)};
    acl.allowed["plugin:opener|open_path"] = {main_entry(5)};
    // The five scopes have equal content but keep separate numbers; they are not merged.
    for (int id = 1; id <= 5; ++id)
        acl.command_scopes[id] = Scope{{json{{"path", "**"}}}, {}};
    // An empty scope still counts as an entry: without this line the comparison of the two maps
    // would fail.
    acl.global_scopes["fs"] = Scope{};
    acl.global_scopes["opener"] = Scope{{json{{"url", "mailto:*"}}, json{{"url", "tel:*"}},
                                         json{{"url", "http://*"}}, json{{"url", "https://*"}}},
                                        {}};
    return acl;
}

// Guards the hand-written table itself. Order is checked within each group only, since the joined
// list is not sorted as a whole: update_mp3_metadata comes before the plugin: keys here but sorts
// after them.
TEST(ResolvedAcl, TheGroupsAreListedInByteOrder) {
    std::vector<std::string> keys;
    for (const KeyGroup& group : expected_groups()) {
        EXPECT_TRUE(std::is_sorted(group.names.begin(), group.names.end())) << group.prefix;
        for (const std::string& name : group.names)
            keys.push_back(group.prefix + name);
    }
    // The 122 keys include 31 for the window plugin: its 28 defaults plus center, set_position and
    // set_size.
    EXPECT_EQ(keys.size(), 122u);
}

// Compares the parts first and the whole last, so a failure names the key or the table that
// differs instead of only saying that two large values are unequal.
TEST(ResolvedAcl, MainCapabilityResolvesToTheWholeTable) {
    auto resolved = try_resolve_main_capability();
    ASSERT_TRUE(resolved) << resolved.error();
    const ResolvedAcl expected = expected_acl();

    std::vector<std::string> keys, expected_keys;
    for (const auto& [key, entries] : resolved->allowed)
        keys.push_back(key);
    for (const auto& [key, entries] : expected.allowed)
        expected_keys.push_back(key);
    EXPECT_EQ(keys, expected_keys);
    EXPECT_EQ(keys.size(), 122u);
    for (const auto& [key, entries] : expected.allowed) {
        // find() and not at(): a missing key has already been reported by the comparison of the
        // key lists and should not end the test with an exception.
        auto it = resolved->allowed.find(key);
        if (it != resolved->allowed.end()) {
            EXPECT_EQ(it->second, entries) << key;
        }
    }
    // Empty even though fs:default includes the set deny-default, because the two permissions in
    // that set name no commands.
    EXPECT_TRUE(resolved->denied.empty());
    EXPECT_EQ(resolved->command_scopes, expected.command_scopes);
    EXPECT_EQ(resolved->global_scopes, expected.global_scopes);
    // Covers whatever ResolvedAcl compares beyond the parts checked above.
    EXPECT_EQ(*resolved, expected);
}

TEST(ResolvedAcl, ThrowingFormGivesTheSameTable) {
    EXPECT_EQ(resolve_main_capability(), expected_acl());
}

TEST(ResolvedAcl, CapabilityFileListsTheThirteenPermissions) {
    auto cap = main_capability();
    ASSERT_TRUE(cap) << cap.error();
    EXPECT_EQ(cap->identifier, "main-capability");
    EXPECT_TRUE(cap->local);
    EXPECT_TRUE(cap->remote_urls.empty());
    EXPECT_EQ(cap->windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(cap->webviews.empty());
    std::vector<std::string> ids, scoped;
    for (const CapabilityPermission& p : cap->permissions) {
        ids.push_back(p.identifier);
        // Five of the thirteen bring a scope of their own; their ids are collected to be compared
        // below.
        if (p.scoped()) {
            scoped.push_back(p.identifier);
            EXPECT_EQ(p.allow, (std::vector<json>{json{{"path", "**"}}})) << p.identifier;
            EXPECT_FALSE(p.deny.has_value()) << p.identifier;
        }
    }
    // The order matters here: the scope numbers in expected_acl() depend on it.
    EXPECT_EQ(ids,
              (std::vector<std::string>{
                  "core:default", "core:window:allow-center", "core:window:allow-set-position",
                  "core:window:allow-set-size", "allow-main-commands", "dialog:default",
                  "fs:default", "fs:allow-read-file", "fs:allow-write-file", "fs:allow-remove",
                  "opener:default", "opener:allow-reveal-item-in-dir", "opener:allow-open-path"}));
    EXPECT_EQ(scoped, (std::vector<std::string>{
                          "fs:allow-read-file", "fs:allow-write-file", "fs:allow-remove",
                          "opener:allow-reveal-item-in-dir", "opener:allow-open-path"}));
}

// Small manifests and capabilities for the resolution rules the main capability does not show.
Permission permission(std::string id, std::vector<std::string> allow,
                      std::vector<std::string> deny = {},
                      std::optional<std::vector<json>> scope = std::nullopt) {
    // Fields not passed in keep their defaults. Leaving out the scope means that the permission
    // has none, which is not the same as an empty list.
    Permission p;
    p.identifier = std::move(id);
    p.commands_allow = std::move(allow);
    p.commands_deny = std::move(deny);
    p.scope_allow = std::move(scope);
    return p;
}

// Two plugins and a core manifest, just enough to reach each rule: a plain allow, a deny, a
// command with a scope, a scope without a command, nested sets and a cycle.
Manifests sample_manifests() {
    Manifests m;
    Manifest plugin;
    plugin.permissions["allow-a"] = permission("allow-a", {"a"});
    plugin.permissions["deny-b"] = permission("deny-b", {}, {"b"});
    plugin.permissions["scoped-c"] =
        permission("scoped-c", {"c"}, {}, std::vector<json>{json{{"path", "/own/**"}}});
    plugin.permissions["scope-home"] =
        permission("scope-home", {}, {}, std::vector<json>{json{{"path", "/home/**"}}});
    plugin.permission_sets["both"] = PermissionSet{"both", "", {"allow-a", "deny-b"}};
    // The two sets contain only each other, so expanding either one comes back to its start.
    plugin.permission_sets["loop-1"] = PermissionSet{"loop-1", "", {"loop-2"}};
    plugin.permission_sets["loop-2"] = PermissionSet{"loop-2", "", {"loop-1"}};
    // Reaches allow-a directly and again through both, to show that a repeated grant leaves a
    // single entry.
    plugin.permission_sets["twice"] = PermissionSet{"twice", "", {"allow-a", "both"}};
    plugin.default_permission = PermissionSet{"default", "", {"allow-a", "scope-home"}};
    m["demo"] = plugin;
    m["core:thing"].permissions["allow-x"] =
        Permission{.identifier = "allow-x", .commands_allow = {"x"}};
    // A default set whose member lives in another manifest, as in the real core manifest.
    m["core"].default_permission = PermissionSet{"default", "", {"core:thing:allow-x"}};
    return m;
}

// The window is main and the other fields keep their defaults, so the entries that result equal
// main_entry().
Capability sample_capability(std::vector<CapabilityPermission> permissions) {
    Capability cap;
    cap.identifier = "sample";
    cap.windows = {"main"};
    cap.permissions = std::move(permissions);
    return cap;
}

TEST(Resolve, SetsExpandAcrossManifestsAndDenyGoesToTheDeniedTable) {
    // allow-a is reached three times here: through both, directly through twice, and through both
    // again inside twice.
    auto acl = resolve(sample_manifests(),
                       {sample_capability({{"demo:both"}, {"core:default"}, {"demo:twice"}})});
    ASSERT_TRUE(acl) << acl.error();
    EXPECT_EQ(acl->allowed.at("plugin:demo|a"), std::vector{main_entry()}); // kept once
    EXPECT_EQ(acl->denied.at("plugin:demo|b"), std::vector{main_entry()});
    // The key has no core: in it; the manifest core:thing appears as plugin:thing.
    EXPECT_EQ(acl->allowed.at("plugin:thing|x"), std::vector{main_entry()});
    EXPECT_TRUE(acl->command_scopes.empty());
    EXPECT_TRUE(acl->global_scopes.empty());
}

TEST(Resolve, OwnScopesOfPermissionsAndScopeOnlyPermissions) {
    auto acl =
        resolve(sample_manifests(),
                {sample_capability(
                    {{"demo:default"},
                     {"demo:scoped-c", std::vector<json>{json{{"path", "/x"}}}, std::nullopt}})});
    ASSERT_TRUE(acl) << acl.error();
    // The set also holds scope-home, yet this entry stays unscoped: a permission with no commands
    // does not limit its neighbours in the set.
    EXPECT_EQ(acl->allowed.at("plugin:demo|a"), std::vector{main_entry()});
    EXPECT_EQ(acl->allowed.at("plugin:demo|c"), std::vector{main_entry(1)});
    // The scope from the capability and the permission's own are joined under one number, with the
    // capability's entries first.
    EXPECT_EQ(acl->command_scopes.at(1),
              (Scope{{json{{"path", "/x"}}, json{{"path", "/own/**"}}}, {}}));
    // scope-home has no command to attach its path to, so the path goes to the global scope of the
    // plugin.
    EXPECT_EQ(acl->global_scopes.at("demo"), (Scope{{json{{"path", "/home/**"}}}, {}}));
}

TEST(Resolve, RefusesWhatCannotBeResolved) {
    struct Case {
        Capability cap;
        std::string error;
    };
    Capability no_window = sample_capability({{"demo:allow-a"}});
    // The sample names no web view either, so clearing the windows leaves the capability with
    // nothing to apply to.
    no_window.windows.clear();
    Capability no_page = sample_capability({{"demo:allow-a"}});
    // With no remote URLs set, switching off local pages leaves no page that could use the
    // capability.
    no_page.local = false;
    // A name without a colon is looked up in __app-acl__, which the sample manifests lack; hence
    // the manifest in the third message. The cycle is reported at loop-1, where the expansion
    // started and to which it returns.
    const std::vector<Case> cases{
        {sample_capability({{"demo:allow-z"}}),
         "capability sample: unknown permission demo:allow-z"},
        {sample_capability({{"nothing:allow-a"}}),
         "capability sample: unknown permission nothing:allow-a (no manifest \"nothing\")"},
        {sample_capability({{"allow-a"}}),
         "capability sample: unknown permission allow-a (no manifest \"__app-acl__\")"},
        {sample_capability({{"demo:loop-1"}}),
         "capability sample: permission sets form a cycle at demo:loop-1"},
        {no_window, "capability sample names no window or web view"},
        {no_page, "capability sample admits no page"},
    };
    for (const Case& c : cases) {
        auto acl = resolve(sample_manifests(), {c.cap});
        // A resolution that succeeds must end the test here, because there would be no error to
        // read on the next line.
        ASSERT_FALSE(acl);
        EXPECT_EQ(acl.error(), c.error);
    }
}

// Local pages stay admitted by default, so one permission gives two entries, the local one first.
// The URL stands only in the second and does not widen the first.
TEST(Resolve, RemoteUrlsGiveEntriesOfTheirOwn) {
    Capability cap = sample_capability({{"demo:allow-a"}});
    cap.remote_urls = {"https://app.example/*"};
    auto acl = resolve(sample_manifests(), {cap});
    ASSERT_TRUE(acl) << acl.error();
    const auto& entries = acl->allowed.at("plugin:demo|a");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].context.local);
    EXPECT_FALSE(entries[1].context.local);
    EXPECT_EQ(entries[1].context.remote_urls, std::vector<std::string>{"https://app.example/*"});
}

// The two functions are not exact inverses: command_key drops the core: part and plugin_of_key
// does not put it back, so core:window comes back as window. An empty command after the bar still
// yields the plugin, but without the bar the result is empty, as it is for the application's own
// commands.
TEST(CommandKey, OwnCommandsPlainPluginsPrefixed) {
    EXPECT_EQ(command_key("__app-acl__", "get_mp3_metadata"), "get_mp3_metadata");
    EXPECT_EQ(command_key("core:window", "set_size"), "plugin:window|set_size");
    EXPECT_EQ(command_key("fs", "read_file"), "plugin:fs|read_file");
    EXPECT_EQ(plugin_of_key("plugin:fs|read_file"), "fs");
    EXPECT_EQ(plugin_of_key("plugin:window|"), "window");
    EXPECT_EQ(plugin_of_key("get_mp3_metadata"), "");
    EXPECT_EQ(plugin_of_key("plugin:fs"), "");
}

} // namespace
} // namespace brumo::acl
