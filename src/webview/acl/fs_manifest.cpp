// Permission manifest of the file-system plug-in, generated from its commands, command groups
// and base directories.
#include "webview/acl/manifest_builders.hpp"

#include <array>
#include <cctype>
#include <string_view>

namespace brumo::acl::detail {
namespace {

using namespace std::string_view_literals;

// Each name gets its own allow- and deny-permission in fs_manifest. The two
// security-scoped-resource commands are in none of the command groups below, so only their own
// allow-permissions cover them.
constexpr std::array fs_commands{"copy_file"sv,
                                 "create"sv,
                                 "exists"sv,
                                 "fstat"sv,
                                 "ftruncate"sv,
                                 "lstat"sv,
                                 "mkdir"sv,
                                 "open"sv,
                                 "read"sv,
                                 "read_dir"sv,
                                 "read_file"sv,
                                 "read_text_file"sv,
                                 "read_text_file_lines"sv,
                                 "read_text_file_lines_next"sv,
                                 "remove"sv,
                                 "rename"sv,
                                 "seek"sv,
                                 "size"sv,
                                 "start_accessing_security_scoped_resource"sv,
                                 "stat"sv,
                                 "stop_accessing_security_scoped_resource"sv,
                                 "truncate"sv,
                                 "unwatch"sv,
                                 "watch"sv,
                                 "write"sv,
                                 "write_file"sv,
                                 "write_text_file"sv};

// Allow-permissions that name more than their own command: reading lines needs the follow-up
// call, writing a file goes through open and write as well.
constexpr std::array read_text_file_lines_allows{"read_text_file_lines"sv,
                                                 "read_text_file_lines_next"sv};
// This widens the allow side only: "deny-" for write_file still names write_file alone and leaves
// open and write untouched.
constexpr std::array write_file_allows{"write_file"sv, "open"sv, "write"sv};

// Used for the -read and -read-recursive directory sets as well as for the group "read-all". size
// is not in it; among the groups only read-meta has that command.
constexpr std::array read_all{"read_dir"sv,
                              "read_file"sv,
                              "read"sv,
                              "open"sv,
                              "read_text_file"sv,
                              "read_text_file_lines"sv,
                              "read_text_file_lines_next"sv,
                              "seek"sv,
                              "stat"sv,
                              "lstat"sv,
                              "fstat"sv,
                              "exists"sv,
                              "watch"sv,
                              "unwatch"sv};
// read_all without read_dir, watch and unwatch.
constexpr std::array read_files{"read_file"sv,
                                "read"sv,
                                "open"sv,
                                "read_text_file"sv,
                                "read_text_file_lines"sv,
                                "read_text_file_lines_next"sv,
                                "seek"sv,
                                "stat"sv,
                                "lstat"sv,
                                "fstat"sv,
                                "exists"sv};
constexpr std::array read_dirs{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv};
// read_dirs plus size. It gives facts about files but no command that reads their content.
constexpr std::array read_meta{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv, "size"sv};
// The group lists are taken word for word: the extra names in write_file_allows are not added, so
// this group does not bring open with it.
constexpr std::array write_all{"mkdir"sv,      "create"sv,         "copy_file"sv, "remove"sv,
                               "rename"sv,     "truncate"sv,       "ftruncate"sv, "write"sv,
                               "write_file"sv, "write_text_file"sv};
// write_all without mkdir.
constexpr std::array write_files{"create"sv, "copy_file"sv,  "remove"sv,
                                 "rename"sv, "truncate"sv,   "ftruncate"sv,
                                 "write"sv,  "write_file"sv, "write_text_file"sv};

// A permission that allows several commands under one identifier. It carries no paths; the
// directory sets pair it with a scope permission.
struct CommandGroup {
    std::string_view identifier;
    std::span<const std::string_view> commands;
};
const std::array<CommandGroup, 6> command_groups{{
    {"read-all", read_all},
    {"read-files", read_files},
    {"read-dirs", read_dirs},
    {"read-meta", read_meta},
    {"write-all", write_all},
    {"write-files", write_files},
}};

// Lower case, because the names go into identifiers as they stand; variable() makes the upper-case
// form. A name added here gets its three scope permissions and six directory sets with no further
// change.
constexpr std::array base_directories{
    "appcache"sv, "appconfig"sv, "appdata"sv, "applocaldata"sv, "applog"sv,   "audio"sv,
    "cache"sv,    "config"sv,    "data"sv,    "desktop"sv,      "document"sv, "download"sv,
    "exe"sv,      "font"sv,      "home"sv,    "localdata"sv,    "log"sv,      "picture"sv,
    "public"sv,   "resource"sv,  "runtime"sv, "temp"sv,         "template"sv, "video"sv};
// "app" stands for these five application directories together.
constexpr std::array app_directories{"appconfig"sv, "appdata"sv, "applocaldata"sv, "appcache"sv,
                                     "applog"sv};

// The set of a directory, by suffix: its command group and which scope permission goes with it.
struct DirectorySet {
    // Completes "allow-<dir>", so "-read" for home gives "allow-home-read".
    std::string_view suffix;
    // Must equal an identifier in command_groups, since the set refers to the group by name.
    std::string_view group;
    // Completes "scope-<dir>". The empty string selects the plain scope: the directory and its
    // direct entries.
    std::string_view scope_suffix;
};
constexpr std::array<DirectorySet, 6> directory_sets{{
    {"-read", "read-all", ""},
    {"-read-recursive", "read-all", "-recursive"},
    {"-write", "write-all", ""},
    {"-write-recursive", "write-all", "-recursive"},
    {"-meta", "read-meta", "-index"},
    {"-meta-recursive", "read-meta", "-recursive"},
}};

// Turns "appdata" into "$APPDATA". The cast to unsigned char is needed because std::toupper is
// undefined for negative values other than EOF.
std::string variable(std::string_view directory) {
    std::string out = "$";
    for (char c : directory)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

nlohmann::json path_entry(std::string pattern) {
    return nlohmann::json{{"path", pattern}};
}

// Fills in the identifier and the allowed paths but no commands, so by itself it admits no call;
// the directory sets put it next to a command group.
Permission scope_permission(std::string identifier, std::vector<nlohmann::json> entries) {
    Permission p;
    p.identifier = std::move(identifier);
    p.scope_allow = std::move(entries);
    return p;
}

// scope-<dir> (the directory and its entries), -index (the directory alone) and -recursive
// (the directory and everything below it).
void add_scope_permissions(Manifest& manifest, std::string_view name,
                           std::span<const std::string_view> directories) {
    // All directories share these three lists. For "app" one permission therefore covers the five
    // application directories, while a base directory comes as a span of one.
    std::vector<nlohmann::json> direct, index, recursive;
    for (std::string_view directory : directories) {
        std::string var = variable(directory);
        direct.push_back(path_entry(var));
        direct.push_back(path_entry(var + "/*"));
        index.push_back(path_entry(var));
        recursive.push_back(path_entry(var));
        recursive.push_back(path_entry(var + "/**"));
    }
    std::string base = "scope-" + std::string(name);
    add(manifest, scope_permission(base, std::move(direct)));
    add(manifest, scope_permission(base + "-index", std::move(index)));
    add(manifest, scope_permission(base + "-recursive", std::move(recursive)));
}

// Adds the six sets of one directory. For home, the row "-write-recursive" gives
// "allow-home-write-recursive" with the members "write-all" and "scope-home-recursive". Members
// are plain names, so the scope names here must follow the scheme in add_scope_permissions.
void add_directory_sets(Manifest& manifest, std::string_view name) {
    for (const DirectorySet& set : directory_sets) {
        std::string scope = "scope-" + std::string(name) + std::string(set.scope_suffix);
        add(manifest, PermissionSet{"allow-" + std::string(name) + std::string(set.suffix),
                                    "",
                                    {std::string(set.group), scope}});
    }
}

// A permission with neither commands nor paths. It grants and denies nothing, but gives sets and
// capabilities an identifier to refer to.
Permission empty_permission(std::string identifier) {
    Permission p;
    p.identifier = std::move(identifier);
    return p;
}

} // namespace

// Builds the whole manifest from the tables above: command permissions, groups, the two
// app-directory permissions, placeholders, scopes, and then the sets that name them. Since sets
// refer to members by string, renaming a permission means changing each set that lists it.
Manifest fs_manifest() {
    Manifest manifest;
    for (const std::string_view& command : fs_commands) {
        std::string name = hyphenate(command);
        std::span<const std::string_view> allows(&command, 1);
        // Only these two commands need a wider allow list; the others keep the span over their own
        // array element.
        if (command == "read_text_file_lines")
            allows = read_text_file_lines_allows;
        else if (command == "write_file")
            allows = write_file_allows;
        add(manifest, allow_permission("allow-" + name, allows));
        // Always the single command, even where allows was widened above. Denying write_file must
        // not also refuse open and write to callers that use them directly.
        add(manifest, deny_permission("deny-" + name, std::span(&command, 1)));
    }
    for (const CommandGroup& group : command_groups)
        add(manifest, allow_permission(std::string(group.identifier), group.commands));

    // The default set's two: they name the app-directory scope permissions in their command
    // lists, so those names enter the access list as keys that match no command.
    add(manifest, allow_permission("create-app-specific-dirs", {"mkdir", "scope-app-index"}));
    add(manifest,
        allow_permission("read-app-specific-dirs-recursive",
                         {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                          "read_text_file_lines_next", "exists", "scope-app-recursive"}));

    // The names alone are needed here: the two deny- names are members of "deny-default" below.
    add(manifest, empty_permission("scope"));
    add(manifest, empty_permission("deny-webview-data-linux"));
    add(manifest, empty_permission("deny-webview-data-windows"));

    // The span views the loop's local copy, which is enough because add_scope_permissions builds
    // new strings from it before returning.
    for (std::string_view directory : base_directories)
        add_scope_permissions(manifest, directory, std::span(&directory, 1));
    // Only the identifiers use "app". The paths come from the five directories, so no "$APP"
    // variable is ever written.
    add_scope_permissions(manifest, "app", app_directories);

    for (std::string_view directory : base_directories)
        add_directory_sets(manifest, directory);
    // Relies on the "scope-app" permissions added above for app_directories; "app" is not in
    // base_directories, so the loop does not cover it.
    add_directory_sets(manifest, "app");
    add(manifest, PermissionSet{"deny-default",
                                "",
                                {"deny-webview-data-linux", "deny-webview-data-windows"}});

    // The third member is itself a set, so the default set reaches the two deny-webview-data
    // permissions through one more level of names.
    manifest.default_permission = PermissionSet{
        "default",
        "",
        {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}};
    return manifest;
}

} // namespace brumo::acl::detail
