// Reading a plug-in call's arguments, with refusals in the same words as the router's.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace brumo::webview::plugins {

// The refusal texts are the router's: brumo::argument_error_text with the reasons of
// brumo::missing_key_reason and mp3::invalid_type_message.

// A required member of the argument object, or the refusal text.
std::expected<const nlohmann::json*, std::string> required_arg(const PluginCall& call,
                                                               std::string_view key);
std::expected<std::string, std::string> string_arg(const PluginCall& call, std::string_view key);
// Absent and null give nothing; any other non-string is refused.
std::expected<std::optional<std::string>, std::string> optional_string_arg(const PluginCall& call,
                                                                           std::string_view key);

// The call's "options" object; an empty object when it is absent or not an object.
const nlohmann::json& options_of(const PluginCall& call);

// An optional member of an options object: the fallback when absent or null.
std::optional<std::string> optional_string(const nlohmann::json& object, std::string_view key);
bool optional_bool(const nlohmann::json& object, std::string_view key, bool fallback);

// True when the system resolves `path` the way the scope test reads it. The test matches the
// lexical normal form, where ".." drops the part before it and a backslash separates parts;
// on Linux ".." steps back from wherever a link led and a backslash belongs to the name, so
// such a path could open another file than the one that was admitted.
bool opens_as_checked(std::string_view path);

} // namespace brumo::webview::plugins
