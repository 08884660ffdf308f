// The application's configuration as data: identity, the window "main", build and bundle
// settings, security and plug-in settings. Every value is a constant of the program.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo {

// A semantic version (semver.org 2.0.0): MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;   // dot-separated identifiers after "-"
    std::vector<std::string> build; // dot-separated identifiers after "+"
    friend bool operator==(const SemVer&, const SemVer&) = default;
};
// Nothing when the text is not a valid semantic version (leading zeros, empty parts, ...).
std::optional<SemVer> parse_semver(std::string_view text);

// An absolute URL of the hierarchical form scheme://host[:port]/path[?query][#fragment].
struct Url {
    std::string scheme; // lower case
    std::string host;   // lower case
    std::optional<std::uint16_t> port;
    std::string path; // "/" when empty
    std::optional<std::string> query, fragment;
    std::string text() const; // serialised form
};
// Nothing when the text is not such a URL.
std::optional<Url> parse_url(std::string_view text);

struct LogicalSize {
    double width = 0, height = 0;
};
struct LogicalPosition {
    double x = 0, y = 0;
};
enum class Theme { Light, Dark };
enum class ScrollBarStyle { Default };

// Every window setting; unset ones are std::nullopt.
struct WindowConfig {
    std::string label;
    bool create = true;
    std::string url; // the application's own page, a key of the asset table without "/"
    std::string title;
    LogicalSize inner_size;
    std::optional<LogicalPosition> position;
    bool center = false;
    std::optional<LogicalSize> min_inner_size, max_inner_size;
    std::optional<bool> prevent_overflow;
    bool resizable = true;
    bool maximizable = true, minimizable = true, closable = true;
    bool fullscreen = false, maximized = false, visible = true, focus = true, focusable = true;
    bool decorations = true, shadow = true, transparent = false;
    std::optional<std::vector<std::string>> window_effects;
    std::optional<std::uint32_t> background_color; // 0xRRGGBBAA
    std::optional<Theme> theme;                    // unset: follows the system
    bool always_on_top = false, always_on_bottom = false;
    bool visible_on_all_workspaces = false, content_protected = false, skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<std::string> parent;
    bool drag_drop_enabled = true; // dropped files go to the host, never navigate the page
    bool incognito = false;
    bool javascript_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool autofill_enabled = true;
    bool use_https_scheme = false;
    std::optional<std::string> user_agent;
    std::optional<std::string> additional_browser_args;
    std::optional<std::string> proxy_url;
    std::optional<bool> devtools;
    std::optional<std::string> background_throttling;
    std::optional<std::string> data_directory;
    std::optional<std::string> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
};

struct SecurityConfig {
    std::optional<std::string> csp; // none: no policy header or meta element is added
};

struct BuildConfig {
    Url dev_url;               // only a development build loads the page from it
    std::string frontend_dist; // relative to the configuration's folder
};

struct BundleConfig {
    std::vector<std::string> icons;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    BuildConfig build;
    BundleConfig bundle;
    std::map<std::string, nlohmann::json> plugins; // empty: plug-ins take no settings
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string package_name;
    std::string authors;
    std::string description;
};

} // namespace brumo
