/*
 * Generates the application context and checks its values group by group: identity and build
 * settings, package version, the main window, access tables, assets and icon. The fixture keeps a
 * single Context for the whole suite, made before the first test and deleted after the last, so
 * the tests must not modify it. Many expectations are literal values, which have to change
 * together with the settings they mirror.
 */
#include "lib/context.hpp"

#include <gtest/gtest.h>

namespace brumo {
namespace {

class GeneratedContext : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        context_ = new Context(generate_context(assets::embedded_asset_table()));
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    // Static because the suite's set-up and tear-down are static functions that run without a
    // fixture object.
    static Context* context_;
};
Context* GeneratedContext::context_ = nullptr;

TEST_F(GeneratedContext, CarriesTheIdentityAndTheBuildSettings) {
    const AppConfig& config = context_->config;
    EXPECT_EQ(config.product_name, "Brumo");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "com.brumo.app");
    EXPECT_FALSE(config.security.csp.has_value());
    EXPECT_EQ(config.build.dev_url.scheme, "http");
    EXPECT_EQ(config.build.dev_url.host, "localhost");
    EXPECT_EQ(config.build.frontend_dist, "../dist");
    EXPECT_EQ(config.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                             "icons/128x128@2x.png",
                                                             "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_TRUE(config.plugins.empty());
}

TEST_F(GeneratedContext, ParsesThePackageVersionAsSemver) {
    const PackageInfo& package = context_->package;
    EXPECT_EQ(package.name, "Brumo");
    EXPECT_EQ(package.package_name, "Brumo");
    EXPECT_EQ(package.version, (SemVer{0, 1, 0, {}, {}}));
}

TEST_F(GeneratedContext, HasOneWindowMainWithEverySetting) {
    // Stops the test unless there is exactly one window, since the next line takes element 0.
    ASSERT_EQ(context_->config.windows.size(), 1u);
    const WindowConfig& w = context_->config.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Brumo");
    EXPECT_EQ(w.inner_size.width, 1920.0);
    EXPECT_EQ(w.inner_size.height, 1080.0);
    EXPECT_FALSE(w.position.has_value());
    EXPECT_FALSE(w.center);
    EXPECT_FALSE(w.min_inner_size.has_value());
    EXPECT_FALSE(w.max_inner_size.has_value());
    EXPECT_FALSE(w.prevent_overflow.has_value());
    EXPECT_TRUE(w.resizable);
    // A joined check like this one reports that one of its settings differs, but not which.
    EXPECT_TRUE(w.maximizable && w.minimizable && w.closable);
    EXPECT_FALSE(w.fullscreen);
    EXPECT_FALSE(w.maximized);
    EXPECT_TRUE(w.visible && w.focus && w.focusable);
    EXPECT_TRUE(w.decorations && w.shadow);
    EXPECT_FALSE(w.transparent);
    EXPECT_FALSE(w.window_effects.has_value());
    EXPECT_FALSE(w.background_color.has_value());
    EXPECT_FALSE(w.theme.has_value()) << "follows the system";
    EXPECT_FALSE(w.always_on_top || w.always_on_bottom);
    EXPECT_FALSE(w.visible_on_all_workspaces || w.content_protected || w.skip_taskbar);
    EXPECT_FALSE(w.window_classname.has_value());
    EXPECT_FALSE(w.parent.has_value());
    EXPECT_TRUE(w.drag_drop_enabled);
    EXPECT_FALSE(w.incognito) << "storage is kept between runs";
    EXPECT_TRUE(w.javascript_enabled);
    EXPECT_FALSE(w.zoom_hotkeys_enabled);
    EXPECT_FALSE(w.browser_extensions_enabled);
    EXPECT_TRUE(w.autofill_enabled);
    EXPECT_FALSE(w.use_https_scheme);
    EXPECT_FALSE(w.user_agent || w.additional_browser_args || w.proxy_url);
    EXPECT_FALSE(w.devtools.has_value());
    EXPECT_FALSE(w.background_throttling.has_value());
    EXPECT_FALSE(w.data_directory || w.data_store_identifier);
    EXPECT_EQ(w.scroll_bar_style, ScrollBarStyle::Default);
}

TEST_F(GeneratedContext, CarriesTheAccessTablesAndTheManifests) {
    const acl::ResolvedAcl& tables = context_->acl;
    // The counts catch a command gained or lost, the names below sample single entries, and the
    // comparison with resolve_main_capability covers the tables as a whole. A command added to the
    // capability changes the numbers here.
    EXPECT_EQ(tables.allowed.size(), 122u);
    EXPECT_TRUE(tables.denied.empty());
    EXPECT_EQ(tables.command_scopes.size(), 5u);
    EXPECT_TRUE(tables.allowed.contains("get_mp3_metadata"));
    EXPECT_TRUE(tables.allowed.contains("plugin:window|set_size"));
    // denied is empty, so this command is left out by not being listed, not by an explicit
    // refusal.
    EXPECT_FALSE(tables.allowed.contains("plugin:dialog|confirm"));
    EXPECT_TRUE(tables.global_scopes.contains("opener"));
    EXPECT_EQ(tables, acl::resolve_main_capability());
    EXPECT_EQ(context_->manifests.size(), 14u);
    EXPECT_TRUE(context_->manifests.contains("__app-acl__"));
}

TEST_F(GeneratedContext, HoldsTheAssetTableItWasGiven) {
    const assets::AssetTable table = assets::embedded_asset_table();
    // Equal addresses mean that the context shares the entry array of the embedded table instead
    // of copying it, and that separate calls of embedded_asset_table give the same array.
    EXPECT_EQ(context_->assets.entries().data(), table.entries().data());
    EXPECT_TRUE(context_->assets.get("/index.html").has_value());
}

TEST_F(GeneratedContext, HasTheFlameAsDefaultWindowIconAndNothingElseOptional) {
    ASSERT_TRUE(context_->default_window_icon.has_value());
    EXPECT_EQ(context_->default_window_icon->width, 32u);
    // Four bytes per pixel: 32 * 32 * 4 = 4096, so with a width of 32 this size also fixes the
    // height at 32.
    EXPECT_EQ(context_->default_window_icon->rgba.size(), 4096u);
    EXPECT_FALSE(context_->app_icon.has_value());
    EXPECT_FALSE(context_->plugin_global_api_scripts.has_value());
}

} // namespace
} // namespace brumo
