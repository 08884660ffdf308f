// The host's own plug-ins, present in every application: window, webview, app and resources.
// Core keys that none of them answers (menus, trays, events, images, paths) are refused with
// the not-implemented text.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <memory>
#include <vector>

namespace brumo::webview::plugins {

std::vector<std::unique_ptr<Plugin>> make_core_plugins();

// Each alone, for the tests.
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_resources_plugin();

} // namespace brumo::webview::plugins
