// The framework core's permission manifests: for each core plug-in one allow- and one deny-
// permission per command, and a default set of allow-permissions.
#include "webview/acl/manifest_builders.hpp"

#include <array>
#include <string_view>

namespace brumo::acl::detail {
namespace {

using namespace std::string_view_literals;

// One row of the core_plugins table below. The spans own nothing: they view the constexpr arrays
// that follow, which live as long as the program. The table fixes its length at 9, so a row taken
// out without lowering that number leaves an empty CorePlugin at the end, and add_core_manifests
// would register a manifest under the bare key "core:".
struct CorePlugin {
    // Appended to "core:" to form the manifest key, so "tray" becomes "core:tray".
    std::string_view name;
    std::span<const std::string_view> default_commands; // in the default set's order
    // Empty for a plug-in whose whole command list belongs to its default set.
    std::span<const std::string_view> other_commands;   // only their own allow- admits them
};

// `toolkit_version` reports the version of our own web-view layer.
constexpr std::array app_default{"version"sv,         "name"sv,
                                 "toolkit_version"sv, "identifier"sv,
                                 "bundle_type"sv,     "register_listener"sv,
                                 "remove_listener"sv, "supports_multiple_windows"sv};
// These get the same pair of permissions as the names in app_default but stay out of the default
// set, so "core:app:default" alone does not admit them. Moving a name between the two arrays
// changes what every user of that set may call.
constexpr std::array app_other{"app_hide"sv,
                               "app_show"sv,
                               "default_window_icon"sv,
                               "fetch_data_store_identifiers"sv,
                               "remove_data_store"sv,
                               "set_app_theme"sv,
                               "set_dock_visibility"sv};

// The sv suffix matters in these arrays: std::array deduces its element type and length from the
// list, and plain literals would give const char* elements, which do not convert to the spans in
// CorePlugin.
constexpr std::array event_default{"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};

// "new" also stands in menu_default and tray_default. The equal permission names do not collide,
// because each plug-in fills a Manifest of its own.
constexpr std::array image_default{"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};

// set_enabled and set_icon are in the default set here, while the window plug-in keeps commands of
// the same names in window_other. A grant belongs to the pair of plug-in and command, never to the
// command name alone.
constexpr std::array menu_default{"new"sv,
                                  "append"sv,
                                  "prepend"sv,
                                  "insert"sv,
                                  "remove"sv,
                                  "remove_at"sv,
                                  "items"sv,
                                  "get"sv,
                                  "popup"sv,
                                  "create_default"sv,
                                  "set_as_app_menu"sv,
                                  "set_as_window_menu"sv,
                                  "text"sv,
                                  "set_text"sv,
                                  "is_enabled"sv,
                                  "set_enabled"sv,
                                  "set_accelerator"sv,
                                  "set_as_windows_menu_for_nsapp"sv,
                                  "set_as_help_menu_for_nsapp"sv,
                                  "is_checked"sv,
                                  "set_checked"sv,
                                  "set_icon"sv};

constexpr std::array path_default{
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv};

constexpr std::array resources_default{"close"sv};

// set_icon, set_icon_as_template and set_icon_with_as_template are three commands with a
// permission pair each, so denying one leaves the other two in the default set.
constexpr std::array tray_default{"new"sv,
                                  "get_by_id"sv,
                                  "remove_by_id"sv,
                                  "set_icon"sv,
                                  "set_menu"sv,
                                  "set_tooltip"sv,
                                  "set_title"sv,
                                  "set_visible"sv,
                                  "set_temp_dir_path"sv,
                                  "set_icon_as_template"sv,
                                  "set_icon_with_as_template"sv,
                                  "set_show_menu_on_left_click"sv};

// internal_toggle_devtools is part of the default set, so whoever takes "core:webview:default"
// gets it too unless its deny-permission is named as well.
constexpr std::array webview_default{"get_all_webviews"sv, "webview_position"sv, "webview_size"sv,
                                     "internal_toggle_devtools"sv};
// create_webview and create_webview_window are separate commands; the allow-permission of one does
// not cover the other.
constexpr std::array webview_other{"clear_all_browsing_data"sv,
                                   "create_webview"sv,
                                   "create_webview_window"sv,
                                   "print"sv,
                                   "reparent"sv,
                                   "set_webview_auto_resize"sv,
                                   "set_webview_background_color"sv,
                                   "set_webview_focus"sv,
                                   "set_webview_position"sv,
                                   "set_webview_size"sv,
                                   "set_webview_zoom"sv,
                                   "webview_close"sv,
                                   "webview_hide"sv,
                                   "webview_show"sv};

// internal_toggle_maximize here and toggle_maximize in window_other are different commands. The
// access check compares the exact key, so the default set admits the first and not the second.
constexpr std::array window_default{"get_all_windows"sv,    "scale_factor"sv,
                                    "inner_position"sv,     "outer_position"sv,
                                    "inner_size"sv,         "outer_size"sv,
                                    "is_fullscreen"sv,      "is_minimized"sv,
                                    "is_maximized"sv,       "is_focused"sv,
                                    "is_decorated"sv,       "is_resizable"sv,
                                    "is_maximizable"sv,     "is_minimizable"sv,
                                    "is_closable"sv,        "is_visible"sv,
                                    "is_enabled"sv,         "title"sv,
                                    "current_monitor"sv,    "primary_monitor"sv,
                                    "monitor_from_point"sv, "available_monitors"sv,
                                    "cursor_position"sv,    "theme"sv,
                                    "is_always_on_top"sv,   "activity_name"sv,
                                    "scene_identifier"sv,   "internal_toggle_maximize"sv};
// A window command that stands in neither array gets no permission from this table, so nothing in
// the "core:window" manifest could allow or deny it.
constexpr std::array window_other{"center"sv,
                                  "close"sv,
                                  "create"sv,
                                  "destroy"sv,
                                  "hide"sv,
                                  "maximize"sv,
                                  "minimize"sv,
                                  "request_user_attention"sv,
                                  "set_always_on_bottom"sv,
                                  "set_always_on_top"sv,
                                  "set_background_color"sv,
                                  "set_badge_count"sv,
                                  "set_badge_label"sv,
                                  "set_closable"sv,
                                  "set_content_protected"sv,
                                  "set_cursor_grab"sv,
                                  "set_cursor_icon"sv,
                                  "set_cursor_position"sv,
                                  "set_cursor_visible"sv,
                                  "set_decorations"sv,
                                  "set_effects"sv,
                                  "set_enabled"sv,
                                  "set_focus"sv,
                                  "set_focusable"sv,
                                  "set_fullscreen"sv,
                                  "set_icon"sv,
                                  "set_ignore_cursor_events"sv,
                                  "set_max_size"sv,
                                  "set_maximizable"sv,
                                  "set_min_size"sv,
                                  "set_minimizable"sv,
                                  "set_overlay_icon"sv,
                                  "set_position"sv,
                                  "set_progress_bar"sv,
                                  "set_resizable"sv,
                                  "set_shadow"sv,
                                  "set_simple_fullscreen"sv,
                                  "set_size"sv,
                                  "set_size_constraints"sv,
                                  "set_skip_taskbar"sv,
                                  "set_theme"sv,
                                  "set_title"sv,
                                  "set_title_bar_style"sv,
                                  "set_visible_on_all_workspaces"sv,
                                  "show"sv,
                                  "start_dragging"sv,
                                  "start_resize_dragging"sv,
                                  "toggle_maximize"sv,
                                  "unmaximize"sv,
                                  "unminimize"sv};

// In the order the core's default set lists their default sets.
const std::array<CorePlugin, 9> core_plugins{{
    {"path", path_default, {}},
    {"event", event_default, {}},
    {"window", window_default, window_other},
    {"webview", webview_default, webview_other},
    {"app", app_default, app_other},
    {"image", image_default, {}},
    {"resources", resources_default, {}},
    {"menu", menu_default, {}},
    {"tray", tray_default, {}},
}};

// Adds the allow- and deny-permission of one command. Only the identifier is hyphenated; the
// command inside the permission keeps its spelling from the arrays, because keys are compared
// exactly.
void add_command_pair(Manifest& manifest, std::string_view command) {
    std::string name = hyphenate(command);
    add(manifest, allow_permission("allow-" + name, {command}));
    // The one-element span views the by-value parameter, so it is valid only until this function
    // returns.
    add(manifest, deny_permission("deny-" + name, std::span(&command, 1)));
}

} // namespace

// Adds one manifest per row of core_plugins and then "core", whose default set refers to the
// default sets of the others. For the row "app" the key is "core:app", core_members gains
// "core:app:default", version gets a permission pair and a place in members, and app_hide gets the
// pair only.
void add_core_manifests(Manifests& out) {
    std::vector<std::string> core_members;
    for (const CorePlugin& plugin : core_plugins) {
        Manifest manifest;
        std::vector<std::string> members;
        for (std::string_view command : plugin.default_commands) {
            add_command_pair(manifest, command);
            // This must build the same string that add_command_pair used as the identifier. A set
            // refers to its members by name, so a different spelling here would leave a member
            // that names no permission.
            members.push_back("allow-" + hyphenate(command));
        }
        // No push_back here: leaving these names out of members is what keeps them out of the
        // default set.
        for (std::string_view command : plugin.other_commands)
            add_command_pair(manifest, command);
        // members holds allow- names only, so the deny-permissions have no effect until something
        // else names them.
        manifest.default_permission = default_set(members);
        std::string key = "core:" + std::string(plugin.name);
        // This has to come before the emplace, which moves from key and leaves its content
        // unspecified.
        core_members.push_back(key + ":default");
        out.emplace(std::move(key), std::move(manifest));
    }
    // Built after the loop because core_members is complete only then. This manifest has no
    // command permissions of its own, and its members carry their plug-in's key, as in
    // "core:path:default", whereas the sets above use bare permission names.
    Manifest core;
    core.default_permission = default_set(core_members);
    out.emplace("core", std::move(core));
}

} // namespace brumo::acl::detail
