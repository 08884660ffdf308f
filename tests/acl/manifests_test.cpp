// The fourteen permission manifests: their counts, default sets and the irregular entries.
#include "webview/acl/acl.hpp"

#include <gtest/gtest.h>
#include <set>

namespace brumo::acl {
namespace {

using nlohmann::json;

// Pins down the table that builtin_manifests() returns: first its keys and the rules that hold
// across manifests, then the contents of the core plugins, dialog, opener, fs and the
// application's own manifest. A manifest maps ids to permissions, which carry commands and scopes,
// and to sets, which carry only the names of permissions or other sets. The tests look entries up
// by key and id, and allowed_by turns a list of permission ids into the commands they allow. The
// references handed out point into the shared table, which is only read here.
const Manifest& manifest(std::string_view key) {
    // at() throws on an unknown key, so a missing manifest fails the test instead of passing as an
    // empty one.
    return builtin_manifests().at(std::string(key));
}

// Joins the allowed commands in member order and keeps duplicates; deny lists are not looked at.
// Each member must be a permission of this same manifest: the name of a set, or a prefixed name
// such as core:path:default, makes at() throw.
std::vector<std::string> allowed_by(const Manifest& m, const std::vector<std::string>& members) {
    std::vector<std::string> out;
    for (const std::string& id : members) {
        const Permission& p = m.permissions.at(id);
        out.insert(out.end(), p.commands_allow.begin(), p.commands_allow.end());
    }
    return out;
}

TEST(Manifests, FourteenSources) {
    std::vector<std::string> keys;
    for (const auto& [key, m] : builtin_manifests())
        keys.push_back(key);
    // The keys are copied in iteration order, so this checks the order as well as the names.
    // Underscore sorts before lower-case letters, which puts __app-acl__ first, and core comes
    // before the longer keys that start with it.
    EXPECT_EQ(keys, (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event",
                                              "core:image", "core:menu", "core:path",
                                              "core:resources", "core:tray", "core:webview",
                                              "core:window", "dialog", "fs", "opener"}));
}

TEST(Manifests, NoPermissionHasDescriptionVersionOrPlatforms) {
    for (const auto& [key, m] : builtin_manifests()) {
        EXPECT_FALSE(m.global_scope_schema) << key;
        for (const auto& [id, p] : m.permissions) {
            // The id is stored twice, as the map key and inside the permission, and the two must
            // agree.
            EXPECT_EQ(id, p.identifier);
            EXPECT_FALSE(p.description || p.version || p.platforms) << key << ":" << id;
            EXPECT_FALSE(p.scope_deny) << key << ":" << id;
        }
        for (const auto& [id, set] : m.permission_sets) {
            EXPECT_EQ(id, set.identifier);
            // A set member is written the same way whether it names a permission or a set, so one
            // id used for both within a manifest would be ambiguous.
            EXPECT_FALSE(m.permissions.contains(id)) << key << ":" << id;
        }
        // The default set has a field of its own outside permission_sets, and it is optional:
        // __app-acl__ has none.
        if (m.default_permission) {
            EXPECT_EQ(m.default_permission->identifier, "default") << key;
            EXPECT_EQ(m.default_permission->description, "") << key;
        }
    }
}

// Every member of every set names a permission or set that exists.
TEST(Manifests, EverySetMemberResolves) {
    const Manifests& all = builtin_manifests();
    for (const auto& [key, m] : all) {
        // Pointers let the default set go through the same loop as the named sets without copying
        // them.
        std::vector<const PermissionSet*> sets;
        for (const auto& [id, set] : m.permission_sets)
            sets.push_back(&set);
        if (m.default_permission)
            sets.push_back(&*m.default_permission);
        for (const PermissionSet* set : sets) {
            for (const std::string& member : set->permissions) {
                // A member without a colon belongs to the manifest that holds the set. Otherwise
                // the last colon splits it: core:path:default gives the manifest core:path and the
                // name default. Splitting at the first colon would look for path:default in core.
                std::string source = key, name = member;
                if (auto colon = member.rfind(':'); colon != std::string::npos) {
                    source = member.substr(0, colon);
                    name = member.substr(colon + 1);
                }
                const Manifest& owner = all.at(source);
                // The name default needs its own test because that set is not stored in
                // permission_sets. Only direct members are looked up; nested sets need no
                // recursion, since each set gets its own turn in the outer loops.
                bool found = owner.permissions.contains(name) ||
                             owner.permission_sets.contains(name) ||
                             (name == "default" && owner.default_permission);
                EXPECT_TRUE(found) << key << ":" << set->identifier << " -> " << member;
            }
        }
    }
}

// One row per core plugin: how many commands it has and how many members its default set lists.
struct CoreCounts {
    std::string key;
    std::size_t commands, defaults;
};

// Checks each plugin against its row, then the totals, and last the core manifest, which holds
// nothing but a default set that points at the defaults of the nine plugins.
TEST(CoreManifests, CountsPerPlugin) {
    const std::vector<CoreCounts> table{
        {"core:app", 15, 8},   {"core:event", 4, 4},    {"core:image", 5, 5},
        {"core:menu", 22, 22}, {"core:path", 8, 8},     {"core:resources", 1, 1},
        {"core:tray", 12, 12}, {"core:webview", 18, 4}, {"core:window", 78, 28},
    };
    std::size_t permissions = 0, defaults = 0;
    std::set<std::string> commands;
    for (const CoreCounts& row : table) {
        const Manifest& m = manifest(row.key);
        // Each command has an allow and a deny permission, so the 15 commands of core:app give 30
        // permissions.
        EXPECT_EQ(m.permissions.size(), 2 * row.commands) << row.key;
        EXPECT_TRUE(m.permission_sets.empty()) << row.key;
        // ASSERT rather than EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(m.default_permission) << row.key;
        EXPECT_EQ(m.default_permission->permissions.size(), row.defaults) << row.key;
        permissions += m.permissions.size();
        defaults += row.defaults;
        for (const auto& [id, p] : m.permissions) {
            // allow-<cmd> allows exactly <cmd>, deny-<cmd> denies exactly it
            bool allow = id.starts_with("allow-");
            ASSERT_TRUE(allow || id.starts_with("deny-")) << id;
            const auto& named = allow ? p.commands_allow : p.commands_deny;
            // Must stop the test on failure: named[0] is read below and would be out of bounds for
            // an empty list.
            ASSERT_EQ(named.size(), 1u) << id;
            EXPECT_TRUE((allow ? p.commands_deny : p.commands_allow).empty()) << id;
            // Commands are spelled with underscores and ids with hyphens, so set_size must give
            // allow-set-size. The test builds the id from the command because the way back could
            // not tell which hyphens had been underscores.
            std::string expected_id = (allow ? "allow-" : "deny-") + named[0];
            std::replace(expected_id.begin(), expected_id.end(), '_', '-');
            EXPECT_EQ(id, expected_id);
            EXPECT_FALSE(p.scope_allow) << id;
            // The allow and the deny permission insert the same string, so 326 permissions leave
            // 163 distinct commands. The manifest key in front keeps equal names apart, such as
            // set_icon of the menu and of the tray.
            commands.insert(row.key + "|" + named[0]);
        }
        for (const std::string& member : m.default_permission->permissions)
            EXPECT_TRUE(member.starts_with("allow-")) << row.key << " " << member;
    }
    EXPECT_EQ(permissions, 326u);
    EXPECT_EQ(commands.size(), 163u);
    EXPECT_EQ(defaults, 92u);

    const Manifest& core = manifest("core");
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_TRUE(core.permission_sets.empty());
    ASSERT_TRUE(core.default_permission);
    // Compared as a list, so the order counts too; it is not alphabetical, and path comes first.
    EXPECT_EQ(core.default_permission->permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
}

// The commands of a default set follow the order of its members, which is not the order of the
// keys in the resolved table: version opens the list for core:app, though its key sorts last in
// that plugin.
TEST(CoreManifests, DefaultSetsInTheirOrder) {
    const Manifest& app = manifest("core:app");
    EXPECT_EQ(allowed_by(app, app.default_permission->permissions),
              (std::vector<std::string>{"version", "name", "toolkit_version", "identifier",
                                        "bundle_type", "register_listener", "remove_listener",
                                        "supports_multiple_windows"}));
    // our framework's own version command keeps its place in key order
    EXPECT_LT(std::string("plugin:app|supports_multiple_windows"), "plugin:app|toolkit_version");
    // The std::string on the left makes this a comparison of characters; two bare literals would
    // compare as pointers.
    EXPECT_LT(std::string("plugin:app|toolkit_version"), "plugin:app|version");

    const Manifest& event = manifest("core:event");
    EXPECT_EQ(allowed_by(event, event.default_permission->permissions),
              (std::vector<std::string>{"listen", "unlisten", "emit", "emit_to"}));
    const Manifest& webview = manifest("core:webview");
    EXPECT_EQ(allowed_by(webview, webview.default_permission->permissions),
              (std::vector<std::string>{"get_all_webviews", "webview_position", "webview_size",
                                        "internal_toggle_devtools"}));
    const Manifest& window = manifest("core:window");
    auto window_defaults = allowed_by(window, window.default_permission->permissions);
    // Only the two ends of this long list are pinned here; its length of 28 is checked in
    // CountsPerPlugin.
    EXPECT_EQ(window_defaults.front(), "get_all_windows");
    EXPECT_EQ(window_defaults.back(), "internal_toggle_maximize");
}

TEST(CoreManifests, WindowSettersNeedTheirOwnPermission) {
    const Manifest& window = manifest("core:window");
    EXPECT_EQ(window.permissions.at("allow-set-size").commands_allow,
              std::vector<std::string>{"set_size"});
    EXPECT_EQ(window.permissions.at("deny-set-size").commands_deny,
              std::vector<std::string>{"set_size"});
    auto defaults = allowed_by(window, window.default_permission->permissions);
    // The default set of the window plugin leaves these five out, so a capability has to grant
    // each one it needs by name, as the main capability does for center, set_position and
    // set_size.
    for (const char* setter : {"set_size", "center", "set_position", "set_title", "close"})
        EXPECT_EQ(std::count(defaults.begin(), defaults.end(), setter), 0) << setter;
}

// Three pairs of permissions share one command here. Denying any of the three therefore denies
// message itself, and with it what the other two allow.
TEST(DialogManifest, AskConfirmAndMessageAllGoToMessage) {
    const Manifest& m = manifest("dialog");
    EXPECT_EQ(m.permissions.size(), 10u);
    EXPECT_TRUE(m.permission_sets.empty());
    EXPECT_EQ(scope_entry_count(m), 0u);
    for (const char* id : {"allow-ask", "allow-confirm", "allow-message"})
        EXPECT_EQ(m.permissions.at(id).commands_allow, std::vector<std::string>{"message"}) << id;
    for (const char* id : {"deny-ask", "deny-confirm", "deny-message"})
        EXPECT_EQ(m.permissions.at(id).commands_deny, std::vector<std::string>{"message"}) << id;
    for (const auto& [id, p] : m.permissions) {
        // No permission may list confirm as a command: the word occurs in the ids only. The braces
        // copy both lists, so the loop variable refers to a temporary that lives as long as the
        // loop.
        for (const auto& list : {p.commands_allow, p.commands_deny})
            EXPECT_EQ(std::count(list.begin(), list.end(), "confirm"), 0) << id;
    }
    EXPECT_EQ(m.default_permission->permissions,
              (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
    EXPECT_EQ(allowed_by(m, m.default_permission->permissions),
              (std::vector<std::string>{"message", "save", "open"}));
}

// The opener keeps its URL patterns in a permission without commands. Resolution turns such a
// scope into the global scope of the plugin, as the resolved table for the main capability shows.
TEST(OpenerManifest, DefaultUrlsCarryTheScope) {
    const Manifest& m = manifest("opener");
    EXPECT_EQ(m.permissions.size(), 7u);
    EXPECT_TRUE(m.permission_sets.empty());
    // Equals the number of URL patterns listed for allow-default-urls below.
    EXPECT_EQ(scope_entry_count(m), 4u);
    const Permission& urls = m.permissions.at("allow-default-urls");
    EXPECT_TRUE(urls.commands_allow.empty() && urls.commands_deny.empty());
    EXPECT_EQ(urls.scope_allow,
              (std::vector<json>{json{{"url", "mailto:*"}}, json{{"url", "tel:*"}},
                                 json{{"url", "http://*"}}, json{{"url", "https://*"}}}));
    EXPECT_EQ(m.permissions.at("allow-open-path").commands_allow,
              std::vector<std::string>{"open_path"});
    // allow-open-path is not a member, so opening a path has to be granted separately.
    EXPECT_EQ(m.default_permission->permissions,
              (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                        "allow-default-urls"}));
}

TEST(FsManifest, Counts) {
    const Manifest& m = manifest("fs");
    EXPECT_EQ(m.permissions.size(), 140u);
    EXPECT_EQ(m.permission_sets.size(), 151u);
    EXPECT_EQ(scope_entry_count(m), 145u);
    // The first two members are permissions and deny-default is a set, so allowed_by would throw
    // on this list.
    EXPECT_EQ(m.default_permission->permissions,
              (std::vector<std::string>{"create-app-specific-dirs",
                                        "read-app-specific-dirs-recursive", "deny-default"}));
}

// Covers the permissions that break the pattern of one command per id which the core manifests
// follow.
TEST(FsManifest, IrregularPermissions) {
    const Manifest& m = manifest("fs");
    using Names = std::vector<std::string>;
    EXPECT_EQ(m.permissions.at("allow-read-text-file-lines").commands_allow,
              (Names{"read_text_file_lines", "read_text_file_lines_next"}));
    // Allowing a file write brings in open and write as well, while the deny permission names
    // write_file alone, so the two are not mirror images.
    EXPECT_EQ(m.permissions.at("allow-write-file").commands_allow,
              (Names{"write_file", "open", "write"}));
    EXPECT_EQ(m.permissions.at("deny-write-file").commands_deny, Names{"write_file"});
    EXPECT_EQ(m.permissions.at("allow-read-file").commands_allow, Names{"read_file"});
    // scope-app-index is also the id of a permission, but here it stands in the command list and
    // is treated as a command: the resolved table has the key plugin:fs|scope-app-index.
    EXPECT_EQ(m.permissions.at("create-app-specific-dirs").commands_allow,
              (Names{"mkdir", "scope-app-index"}));
    EXPECT_EQ(m.permissions.at("read-app-specific-dirs-recursive").commands_allow,
              (Names{"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                     "read_text_file_lines_next", "exists", "scope-app-recursive"}));
    // These three carry no commands and no allowed scope, so a capability gains no command by
    // naming them.
    for (const char* id : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) {
        const Permission& p = m.permissions.at(id);
        EXPECT_TRUE(p.commands_allow.empty() && p.commands_deny.empty() && !p.scope_allow) << id;
    }
    EXPECT_EQ(m.permission_sets.at("deny-default").permissions,
              (Names{"deny-webview-data-linux", "deny-webview-data-windows"}));
}

TEST(FsManifest, CommandGroups) {
    const Manifest& m = manifest("fs");
    struct Row {
        const char* id;
        std::size_t size;
    };
    // These groups carry commands only and no paths. The sets of a directory pair one of them with
    // a scope permission.
    for (Row row : {Row{"read-all", 14}, Row{"read-files", 11}, Row{"read-dirs", 5},
                    Row{"read-meta", 6}, Row{"write-all", 10}, Row{"write-files", 9}}) {
        const Permission& p = m.permissions.at(row.id);
        EXPECT_EQ(p.commands_allow.size(), row.size) << row.id;
        EXPECT_FALSE(p.scope_allow) << row.id;
    }
    auto write_all = m.permissions.at("write-all").commands_allow;
    auto write_files = m.permissions.at("write-files").commands_allow;
    // write-all is write-files plus mkdir, ten commands against nine. The erase needs mkdir to be
    // present, since erasing at end() is undefined. The remaining order is kept, so the comparison
    // checks that as well.
    write_all.erase(std::find(write_all.begin(), write_all.end(), "mkdir"));
    EXPECT_EQ(write_all, write_files);
}

TEST(FsManifest, ScopePermissionsAndSetsOfOneDirectory) {
    const Manifest& m = manifest("fs");
    // Lists the path patterns of one permission in order. It dereferences scope_allow, so it may
    // only be called for a permission that has an allowed scope; an entry without a path key
    // throws.
    auto paths = [&](const char* id) {
        std::vector<std::string> out;
        for (const json& entry : *m.permissions.at(id).scope_allow)
            out.push_back(entry.at("path"));
        return out;
    };
    using Names = std::vector<std::string>;
    // The three forms of a directory scope: the plain one covers the directory and its direct
    // entries, index the directory alone, and recursive everything below it as well.
    EXPECT_EQ(paths("scope-audio"), (Names{"$AUDIO", "$AUDIO/*"}));
    EXPECT_EQ(paths("scope-audio-index"), (Names{"$AUDIO"}));
    EXPECT_EQ(paths("scope-audio-recursive"), (Names{"$AUDIO", "$AUDIO/**"}));
    EXPECT_EQ(paths("scope-localdata-recursive"), (Names{"$LOCALDATA", "$LOCALDATA/**"}));
    // The app scope spans five directories with two patterns each, hence ten entries here and in
    // the recursive form, and five in the index form.
    EXPECT_EQ(paths("scope-app"),
              (Names{"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                     "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}));
    EXPECT_EQ(paths("scope-app-index").size(), 5u);
    EXPECT_EQ(paths("scope-app-recursive").size(), 10u);
    EXPECT_TRUE(m.permissions.at("scope-audio").commands_allow.empty());

    // The id tells which two members to expect: read, write or meta picks the command group, and
    // the ending picks the scope. Meta differs from the others: without the recursive ending it
    // takes the index scope, not the plain one.
    const std::vector<std::pair<std::string, Names>> sets{
        {"allow-audio-read", {"read-all", "scope-audio"}},
        {"allow-audio-read-recursive", {"read-all", "scope-audio-recursive"}},
        {"allow-audio-write", {"write-all", "scope-audio"}},
        {"allow-audio-write-recursive", {"write-all", "scope-audio-recursive"}},
        {"allow-audio-meta", {"read-meta", "scope-audio-index"}},
        {"allow-audio-meta-recursive", {"read-meta", "scope-audio-recursive"}},
        {"allow-app-write", {"write-all", "scope-app"}},
    };
    for (const auto& [id, members] : sets)
        EXPECT_EQ(m.permission_sets.at(id).permissions, members) << id;
}

TEST(AppManifest, OnePermissionForTheEightCommands) {
    const Manifest& m = manifest("__app-acl__");
    // Without a default set there is no shorthand for these commands; a capability must name
    // allow-main-commands itself.
    EXPECT_FALSE(m.default_permission);
    EXPECT_TRUE(m.permission_sets.empty());
    EXPECT_FALSE(m.global_scope_schema);
    ASSERT_EQ(m.permissions.size(), 1u);
    const Permission& p = m.permissions.at("allow-main-commands");
    // Listed in the manifest's own order. The resolved table holds the same eight names sorted by
    // key.
    EXPECT_EQ(p.commands_allow,
              (std::vector<std::string>{"get_mp3_metadata", "get_mp3_artwork",
                                        "update_mp3_metadata", "organize_mp3", "read_audio_file",
                                        "delete_mp3", "rename_mp3_file", "log_to_file"}));
    EXPECT_TRUE(p.commands_deny.empty());
    EXPECT_FALSE(p.scope_allow || p.scope_deny);
}

} // namespace
} // namespace brumo::acl
