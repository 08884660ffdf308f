#include "lib/context.hpp"

#include "lib/panic.hpp"

#include <cstdlib>
#include <utility>

namespace brumo {
namespace {

// Every parsed text here is a constant: a failure is a defect of the build.
template <typename T>
T unwrap(std::optional<T> value, std::source_location where = std::source_location::current()) {
    if (!value) {
        panic("called `Result::unwrap()` on an `Err` value", where);
    }
    return std::move(*value);
}
template <typename T, typename E>
T unwrap(std::expected<T, E> value, std::source_location where = std::source_location::current()) {
    if (!value) {
        panic("called `Result::unwrap()` on an `Err` value", where);
    }
    return std::move(*value);
}

std::string_view version_text() {
#ifdef BRUMO_CONTEXT_TEST_SWITCH
    // Test builds only: a version that does not parse, to exercise a failed start.
    if (const char* force = std::getenv("BRUMO_TEST_PANIC_IN_CONTEXT"); force && *force) {
        return "not a version";
    }
#endif
    return "0.1.0";
}

WindowConfig main_window() {
    WindowConfig w;
    w.label = "main";
    w.create = true;
    w.url = "index.html";
    w.title = "Brumo";
    w.inner_size = {1920.0, 1080.0};
    w.position = std::nullopt;
    w.center = false;
    w.min_inner_size = std::nullopt;
    w.max_inner_size = std::nullopt;
    w.prevent_overflow = std::nullopt;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.fullscreen = false;
    w.maximized = false;
    w.visible = true;
    w.focus = true;
    w.focusable = true;
    w.decorations = true;
    w.shadow = true;
    w.transparent = false;
    w.window_effects = std::nullopt;
    w.background_color = std::nullopt;
    w.theme = std::nullopt;
    w.always_on_top = false;
    w.always_on_bottom = false;
    w.visible_on_all_workspaces = false;
    w.content_protected = false;
    w.skip_taskbar = false;
    w.window_classname = std::nullopt;
    w.parent = std::nullopt;
    w.drag_drop_enabled = true;
    w.incognito = false;
    w.javascript_enabled = true;
    w.zoom_hotkeys_enabled = false;
    w.browser_extensions_enabled = false;
    w.autofill_enabled = true;
    w.use_https_scheme = false;
    w.user_agent = std::nullopt;
    w.additional_browser_args = std::nullopt;
    w.proxy_url = std::nullopt;
    w.devtools = std::nullopt;
    w.background_throttling = std::nullopt;
    w.data_directory = std::nullopt;
    w.data_store_identifier = std::nullopt;
    w.scroll_bar_style = ScrollBarStyle::Default;
    return w;
}

} // namespace

Context generate_context(assets::AssetTable assets) {
    AppConfig config;
    config.product_name = "Brumo";
    config.version = "0.1.0";
    config.identifier = "com.brumo.app";
    config.windows.push_back(main_window());
    config.build.dev_url = unwrap(parse_url("http://localhost:5173"));
    config.build.frontend_dist = "../dist";
    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    config.security.csp = std::nullopt;
    config.plugins = {};

    PackageInfo package;
    package.name = "Brumo";
    package.version = unwrap(parse_semver(version_text()));
    package.package_name = "Brumo";
    package.authors = "brumo";
    package.description = "Looks after a folder of MP3 files";

    acl::Manifests manifests = unwrap(acl::load_builtin_manifests());
    // Resolved against the manifests just loaded, which the context then keeps.
    acl::ResolvedAcl resolved = unwrap(acl::resolve(manifests, {unwrap(acl::main_capability())}));

    Context context{
        .config = std::move(config),
        .package = std::move(package),
        .default_window_icon = default_window_icon(),
        .app_icon = std::nullopt,
        .manifests = std::move(manifests),
        .acl = std::move(resolved),
        .plugin_global_api_scripts = std::nullopt,
        .assets = std::move(assets),
    };
    return context;
}

} // namespace brumo
