// The file-system plug-in "fs", built by the plug-in builder: the commands the capability
// admits, each testing its path against the scopes of the call before it touches anything.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <expected>
#include <memory>
#include <string>

namespace brumo::webview::plugins {

// The plug-in as the builder makes it under `name` (the program uses "fs"); the builder's
// refusal otherwise.
std::expected<std::unique_ptr<Plugin>, std::string> fs_init(std::string name = "fs");

} // namespace brumo::webview::plugins
