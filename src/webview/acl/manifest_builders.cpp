#include "webview/acl/manifest_builders.hpp"

#include <stdexcept>

namespace brumo::acl::detail {

std::string hyphenate(std::string_view command) {
    std::string out(command);
    for (char& c : out) {
        if (c == '_')
            c = '-';
    }
    return out;
}

Permission allow_permission(std::string identifier, std::span<const std::string_view> commands) {
    Permission p;
    p.identifier = std::move(identifier);
    p.commands_allow.assign(commands.begin(), commands.end());
    return p;
}

Permission allow_permission(std::string identifier,
                            std::initializer_list<std::string_view> commands) {
    return allow_permission(std::move(identifier),
                            std::span<const std::string_view>(commands.begin(), commands.size()));
}

Permission deny_permission(std::string identifier, std::span<const std::string_view> commands) {
    Permission p;
    p.identifier = std::move(identifier);
    p.commands_deny.assign(commands.begin(), commands.end());
    return p;
}

// The lists are constants; a duplicate identifier is a slip in them, caught by the tests.
void add(Manifest& manifest, Permission permission) {
    std::string id = permission.identifier;
    if (!manifest.permissions.emplace(id, std::move(permission)).second)
        throw std::logic_error("duplicate permission " + id);
}

void add(Manifest& manifest, PermissionSet set) {
    std::string id = set.identifier;
    if (!manifest.permission_sets.emplace(id, std::move(set)).second)
        throw std::logic_error("duplicate permission set " + id);
}

PermissionSet default_set(std::span<const std::string> members) {
    return PermissionSet{"default", "", {members.begin(), members.end()}};
}

} // namespace brumo::acl::detail
