// Builders of the generated manifests (internal to the access-control library).
#pragma once

#include "webview/acl/manifest.hpp"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace brumo::acl::detail {

// "set_size" -> "set-size", as permission identifiers write command names.
std::string hyphenate(std::string_view command);

Permission allow_permission(std::string identifier,
                            std::initializer_list<std::string_view> commands);
Permission allow_permission(std::string identifier, std::span<const std::string_view> commands);
Permission deny_permission(std::string identifier, std::span<const std::string_view> commands);
void add(Manifest&, Permission);
void add(Manifest&, PermissionSet);
PermissionSet default_set(std::span<const std::string> members);

// The core manifest and its nine plug-in manifests: "core", "core:app", ..., "core:window".
void add_core_manifests(Manifests&);
Manifest dialog_manifest();
Manifest opener_manifest();
Manifest fs_manifest();

} // namespace brumo::acl::detail
