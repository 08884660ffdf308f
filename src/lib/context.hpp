// The application context: one immutable record with everything the web-view layer needs to
// run Brumo, built once at start-up by generate_context().
#pragma once

#include "lib/config.hpp"
#include "webview/acl/acl.hpp"
#include "webview/assets/assets.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brumo {

// Raw RGBA pixels: four bytes per pixel, red first, rows from the top.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
};

// The 32 by 32 flame of the window, 4,096 bytes (generated from icons/flame.svg).
Icon default_window_icon();

struct Context {
    AppConfig config;
    PackageInfo package;
    std::optional<Icon> default_window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon;                 // none
    acl::Manifests manifests;                                          // the permission manifests
    acl::ResolvedAcl acl;                                              // the resolved access tables
    std::optional<std::vector<std::string>> plugin_global_api_scripts; // none
    assets::AssetTable assets;
};

// Builds the context from constants; a parse failure of one of them is a build defect and
// panics with "called `Result::unwrap()` on an `Err` value".
Context generate_context(assets::AssetTable assets);

} // namespace brumo
