// The opener plug-in: plugin:opener|open_url, open_path and reveal_item_in_dir, each limited
// by the scopes the access check hands it. Its link handler is part of the host page script.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <memory>

namespace brumo::webview::plugins {

// The plug-in in its default form.
std::unique_ptr<Plugin> opener_init();

} // namespace brumo::webview::plugins
