// A capability: which permissions a set of windows and web views gets, and for which pages.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::acl {

// One line of a capability's permission list: an identifier ("core:window:allow-set-size",
// "fs:default", "allow-main-commands"), optionally with an inline scope.
struct CapabilityPermission {
    std::string identifier = {};
    std::optional<std::vector<nlohmann::json>> allow = {}; // inline scope entries
    std::optional<std::vector<nlohmann::json>> deny = {};

    bool scoped() const { return allow.has_value() || deny.has_value(); }
    friend bool operator==(const CapabilityPermission&, const CapabilityPermission&) = default;
};

struct Capability {
    std::string identifier = {};
    std::string description = {};
    bool local = true;                         // admits the application's own page
    std::vector<std::string> remote_urls = {}; // URL patterns of admitted remote pages
    std::vector<std::string> windows = {};     // label patterns, shell-style
    std::vector<std::string> webviews = {};    // label patterns, shell-style
    std::vector<CapabilityPermission> permissions = {};

    friend bool operator==(const Capability&, const Capability&) = default;
};

// A capability written as JSON:
//   {"identifier": "...", "description": "...", "local": true, "remote": {"urls": [...]},
//    "windows": [...], "webviews": [...],
//    "permissions": ["id", {"identifier": "id", "allow": [...], "deny": [...]}, ...]}
// Unknown members are refused.
std::expected<Capability, std::string> parse_capability(std::string_view json_text);

// The main window's capability, embedded from capabilities/ at build time.
std::expected<Capability, std::string> main_capability();

} // namespace brumo::acl
