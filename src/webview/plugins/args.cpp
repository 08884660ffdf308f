/*
 * Reads single values out of a call's JSON arguments in two manners. The required readers share
 * one lookup and return a refusal text naming the key and the command, ready for the caller to
 * pass to reject. The lenient readers of an options object never refuse: a missing member and one
 * of the wrong type both give nothing or the fallback. A separate test looks only at the text of a
 * path.
 */
#include "webview/plugins/args.hpp"

#include "lib/router.hpp"
#include "mp3/json_text.hpp"

namespace brumo::webview::plugins {

// The pointer leads into call.args, so it must not outlive the call. A member that is present but
// null counts as found; string_arg then refuses it for its type, not as missing.
std::expected<const nlohmann::json*, std::string> required_arg(const PluginCall& call,
                                                               std::string_view key) {
    if (call.args.is_object()) {
        if (auto it = call.args.find(key); it != call.args.end()) {
            return &*it;
        }
    }
    return std::unexpected(
        argument_error_text(key, call.command, missing_key_reason(call.command, key)));
}

std::expected<std::string, std::string> string_arg(const PluginCall& call, std::string_view key) {
    auto value = required_arg(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_string()) {
        return std::unexpected(
            argument_error_text(key, call.command, mp3::invalid_type_message(**value, "a string")));
    }
    return (*value)->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> optional_string_arg(const PluginCall& call,
                                                                           std::string_view key) {
    if (!call.args.is_object()) {
        return std::nullopt;
    }
    auto it = call.args.find(key);
    if (it == call.args.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        return std::unexpected(
            argument_error_text(key, call.command, mp3::invalid_type_message(*it, "a string")));
    }
    return it->get<std::string>();
}

// The reference leads into call.args or to one static empty object, so callers need no test for
// absence but must not keep it past the call.
const nlohmann::json& options_of(const PluginCall& call) {
    static const nlohmann::json none = nlohmann::json::object();
    if (call.args.is_object()) {
        if (auto it = call.args.find("options"); it != call.args.end() && it->is_object()) {
            return *it;
        }
    }
    return none;
}

std::optional<std::string> optional_string(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool optional_bool(const nlohmann::json& object, std::string_view key, bool fallback) {
    if (!object.is_object()) {
        return fallback;
    }
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        return fallback;
    }
    return it->get<bool>();
}

bool opens_as_checked(std::string_view path) {
#ifdef _WIN32
    // Windows resolves ".." and both separators by the text, as the test does.
    (void)path;
    return true;
#else
    if (path.find('\\') != std::string_view::npos) {
        return false;
    }
    // Compares whole parts between slashes: "/a/../b" yields "", "a", then ".." and is refused,
    // while "/a/..b" passes.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        if (path.substr(0, slash) == "..") {
            return false;
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return true;
#endif
}

} // namespace brumo::webview::plugins
