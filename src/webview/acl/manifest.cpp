#include "webview/acl/manifest.hpp"

#include "webview/acl/embedded.hpp"
#include "webview/acl/json_read.hpp"
#include "webview/acl/manifest_builders.hpp"

#include <stdexcept>

namespace brumo::acl {
namespace {

using detail::Json;
using detail::Read;

Read<PermissionSet> read_set(const Json& value, std::string_view where, bool is_default) {
    auto members =
        is_default
            ? detail::only_members(value, {"description", "permissions"}, where)
            : detail::only_members(value, {"identifier", "description", "permissions"}, where);
    if (!members)
        return std::unexpected(members.error());
    PermissionSet set;
    if (is_default) {
        set.identifier = "default";
    } else {
        if (!value.contains("identifier"))
            return std::unexpected(std::string(where) + ": missing \"identifier\"");
        auto id = detail::read_string(value["identifier"], where);
        if (!id)
            return std::unexpected(id.error());
        set.identifier = *id;
    }
    if (value.contains("description")) {
        auto text = detail::read_string(value["description"], where);
        if (!text)
            return std::unexpected(text.error());
        set.description = *text;
    }
    if (!value.contains("permissions"))
        return std::unexpected(std::string(where) + ": missing \"permissions\"");
    auto list = detail::read_strings(value["permissions"], where);
    if (!list)
        return std::unexpected(list.error());
    set.permissions = *list;
    return set;
}

Read<Permission> read_permission(const Json& value, std::string_view where) {
    if (auto ok = detail::only_members(
            value, {"identifier", "description", "commands", "scope", "version", "platforms"},
            where);
        !ok)
        return std::unexpected(ok.error());
    if (!value.contains("identifier"))
        return std::unexpected(std::string(where) + ": missing \"identifier\"");
    Permission p;
    auto id = detail::read_string(value["identifier"], where);
    if (!id)
        return std::unexpected(id.error());
    p.identifier = *id;
    std::string here = std::string(where) + " " + p.identifier;
    if (value.contains("description")) {
        auto text = detail::read_string(value["description"], here);
        if (!text)
            return std::unexpected(text.error());
        p.description = *text;
    }
    if (value.contains("version")) {
        if (!value["version"].is_number_unsigned())
            return std::unexpected(here + ": \"version\" must be a whole number");
        p.version = value["version"].get<std::uint64_t>();
    }
    if (value.contains("platforms")) {
        auto list = detail::read_strings(value["platforms"], here);
        if (!list)
            return std::unexpected(list.error());
        p.platforms = *list;
    }
    if (value.contains("commands")) {
        const Json& commands = value["commands"];
        if (auto ok = detail::only_members(commands, {"allow", "deny"}, here + " commands"); !ok)
            return std::unexpected(ok.error());
        for (auto [name, target] :
             {std::pair{"allow", &p.commands_allow}, std::pair{"deny", &p.commands_deny}}) {
            if (!commands.contains(name))
                continue;
            auto list = detail::read_strings(commands[name], here + " commands");
            if (!list)
                return std::unexpected(list.error());
            *target = *list;
        }
    }
    if (value.contains("scope")) {
        const Json& scope = value["scope"];
        if (auto ok = detail::only_members(scope, {"allow", "deny"}, here + " scope"); !ok)
            return std::unexpected(ok.error());
        for (auto [name, target] :
             {std::pair{"allow", &p.scope_allow}, std::pair{"deny", &p.scope_deny}}) {
            if (!scope.contains(name))
                continue;
            auto entries = detail::read_scope_entries(scope[name], here + " scope");
            if (!entries)
                return std::unexpected(entries.error());
            *target = *entries;
        }
    }
    return p;
}

} // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view json_text) {
    auto root = detail::parse_json(json_text, "permission manifest");
    if (!root)
        return std::unexpected(root.error());
    if (auto ok = detail::only_members(*root, {"default", "permissions", "sets", "scope_schema"},
                                       "permission manifest");
        !ok)
        return std::unexpected(ok.error());
    Manifest manifest;
    if (root->contains("default")) {
        auto set = read_set((*root)["default"], "default permission set", true);
        if (!set)
            return std::unexpected(set.error());
        manifest.default_permission = *set;
    }
    if (root->contains("permissions")) {
        const Json& list = (*root)["permissions"];
        if (!list.is_array())
            return std::unexpected("permission manifest: \"permissions\" must be a list");
        for (const Json& item : list) {
            auto p = read_permission(item, "permission");
            if (!p)
                return std::unexpected(p.error());
            std::string id = p->identifier;
            if (!manifest.permissions.emplace(id, std::move(*p)).second)
                return std::unexpected("permission manifest: duplicate permission " + id);
        }
    }
    if (root->contains("sets")) {
        const Json& list = (*root)["sets"];
        if (!list.is_array())
            return std::unexpected("permission manifest: \"sets\" must be a list");
        for (const Json& item : list) {
            auto set = read_set(item, "permission set", false);
            if (!set)
                return std::unexpected(set.error());
            std::string id = set->identifier;
            if (manifest.permissions.contains(id) ||
                !manifest.permission_sets.emplace(id, std::move(*set)).second)
                return std::unexpected("permission manifest: duplicate identifier " + id);
        }
    }
    if (root->contains("scope_schema"))
        manifest.global_scope_schema = (*root)["scope_schema"];
    return manifest;
}

Manifests framework_manifests() {
    Manifests out;
    detail::add_core_manifests(out);
    out.emplace("dialog", detail::dialog_manifest());
    out.emplace("fs", detail::fs_manifest());
    out.emplace("opener", detail::opener_manifest());
    return out;
}

std::expected<Manifests, std::string> load_builtin_manifests() {
    auto app = parse_manifest(embedded::app_permissions_json);
    if (!app)
        return std::unexpected("capabilities/app-permissions.json: " + app.error());
    Manifests out = framework_manifests();
    out.emplace(std::string(app_manifest_key), std::move(*app));
    return out;
}

const Manifests& builtin_manifests() {
    static const Manifests manifests = [] {
        auto loaded = load_builtin_manifests();
        if (!loaded)
            throw std::logic_error(loaded.error());
        return std::move(*loaded);
    }();
    return manifests;
}

std::size_t scope_entry_count(const Manifest& manifest) {
    std::size_t n = 0;
    for (const auto& [id, p] : manifest.permissions)
        n +=
            (p.scope_allow ? p.scope_allow->size() : 0) + (p.scope_deny ? p.scope_deny->size() : 0);
    return n;
}

} // namespace brumo::acl
