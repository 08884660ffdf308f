// The resolved access list: the four tables that the access check reads at run time.
#pragma once

#include "webview/acl/capability.hpp"
#include "webview/acl/manifest.hpp"

#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brumo::acl {

// Which pages an entry admits: the application's own page, or remote pages whose URL matches
// one of the patterns.
struct ExecutionContext {
    bool local = true;
    std::vector<std::string> remote_urls = {}; // only when !local

    friend bool operator==(const ExecutionContext&, const ExecutionContext&) = default;
};

struct ResolvedEntry {
    ExecutionContext context = {};
    std::vector<std::string> windows = {};  // window label patterns
    std::vector<std::string> webviews = {}; // web-view label patterns
    std::optional<int> scope_id = {};       // key of ResolvedAcl::command_scopes

    friend bool operator==(const ResolvedEntry&, const ResolvedEntry&) = default;
};

// Scope entries are JSON objects with one string member: {"path": "**"}, {"url": "https://*"}.
struct Scope {
    std::vector<nlohmann::json> allow = {};
    std::vector<nlohmann::json> deny = {};

    friend bool operator==(const Scope&, const Scope&) = default;
};

// Command key -> entries; keys compare byte for byte (heterogeneous lookup, no copy).
using CommandTable = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

struct ResolvedAcl {
    CommandTable allowed = {};
    CommandTable denied = {};
    std::map<int, Scope> command_scopes = {};                     // numbered from 1
    std::map<std::string, Scope, std::less<>> global_scopes = {}; // plug-in name ("fs") -> scope

    friend bool operator==(const ResolvedAcl&, const ResolvedAcl&) = default;
};

// Resolves capabilities against manifests. Each capability entry that carries an inline scope
// (or whose permissions carry scopes of their own) gets the next scope number; permissions
// that name no command add their scope to their plug-in's plug-in-wide scope. Fails on an
// unknown identifier, a cycle of sets or a malformed pattern.
std::expected<ResolvedAcl, std::string> resolve(const Manifests&, const std::vector<Capability>&);

// The main window's capability resolved against builtin_manifests(). For generate_context:
// an error is a build defect (unwrap it through the panic path).
std::expected<ResolvedAcl, std::string> try_resolve_main_capability();

// The same, for callers without a panic path (tools, tests): throws std::logic_error on a
// build defect, which the tests rule out.
ResolvedAcl resolve_main_capability();

// "get_mp3_metadata" for the application's own commands, "plugin:<name>|<command>" otherwise
// (the core's plug-ins without their "core:" prefix).
std::string command_key(std::string_view manifest_key, std::string_view command);

// The plug-in a key belongs to ("fs" for "plugin:fs|read_file"); empty for own commands.
std::string_view plugin_of_key(std::string_view key);

} // namespace brumo::acl
