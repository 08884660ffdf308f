// The dialog plug-in: plugin:dialog|open (file and folder chooser), save, and message (a box
// that does not block the window). Its page script (alert and confirm) is part of the host
// page script.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <memory>

namespace brumo::webview::plugins {

// The plug-in in its default form.
std::unique_ptr<Plugin> dialog_init();

// The page's options for open and save, read leniently as the chooser takes them.
OpenDialogOptions open_options_from_json(const nlohmann::json& options);
SaveDialogOptions save_options_from_json(const nlohmann::json& options);

} // namespace brumo::webview::plugins
