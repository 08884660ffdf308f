// Permission manifests: the catalogue of permissions that one permission source (the
// application, the framework's core and its core plug-ins, each registered plug-in) defines.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::acl {

// Key of the application's own manifest; its permissions are named without a prefix.
inline constexpr std::string_view app_manifest_key = "__app-acl__";

struct Permission {
    std::string identifier = {};
    std::vector<std::string> commands_allow = {}; // command names of its own source
    std::vector<std::string> commands_deny = {};
    std::optional<std::vector<nlohmann::json>> scope_allow = {};
    std::optional<std::vector<nlohmann::json>> scope_deny = {};
    std::optional<std::string> description = {};
    std::optional<std::uint64_t> version = {};
    std::optional<std::vector<std::string>> platforms = {};

    friend bool operator==(const Permission&, const Permission&) = default;
};

struct PermissionSet {
    std::string identifier = {};
    std::string description = {};
    // Permission or set identifiers; one without ':' names an entry of the same manifest, one
    // with ':' is fully qualified ("core:window:default").
    std::vector<std::string> permissions = {};

    friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

struct Manifest {
    std::optional<PermissionSet> default_permission = {}; // named "<key>:default" from outside
    std::map<std::string, Permission> permissions = {};
    std::map<std::string, PermissionSet> permission_sets = {};
    std::optional<nlohmann::json> global_scope_schema = {};

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Keyed by the source's name: "__app-acl__", "core", "core:app", ..., "dialog", "fs", "opener".
using Manifests = std::map<std::string, Manifest, std::less<>>;

// The thirteen manifests of the framework and its plug-ins, generated from their command and
// folder lists; cannot fail.
Manifests framework_manifests();

// A manifest written as JSON (the application's own permission file):
//   {"default": {"description": "", "permissions": [...]},             optional
//    "permissions": [{"identifier": "...", "commands": {"allow": [...], "deny": [...]},
//                     "scope": {"allow": [...], "deny": [...]}}, ...],
//    "sets": [{"identifier": "...", "description": "...", "permissions": [...]}, ...]}
// Unknown members are refused so that a misspelt one cannot silently drop a rule.
std::expected<Manifest, std::string> parse_manifest(std::string_view json_text);

// All fourteen: the framework's and the application's own, parsed from the permission file
// embedded from capabilities/ at build time.
std::expected<Manifests, std::string> load_builtin_manifests();

// The same, built once on first use. The embedded file is a constant checked by the tests, so a
// failure here is a build defect: it throws std::logic_error.
const Manifests& builtin_manifests();

// Number of scope entries (allow and deny) over every permission of a manifest.
std::size_t scope_entry_count(const Manifest&);

} // namespace brumo::acl
