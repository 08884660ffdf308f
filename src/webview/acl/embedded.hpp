// The files of capabilities/, embedded at build time (internal; defined in a generated source).
#pragma once

#include <string_view>

namespace brumo::acl::embedded {

extern const std::string_view main_capability_json; // capabilities/main.json
extern const std::string_view app_permissions_json; // capabilities/app-permissions.json

} // namespace brumo::acl::embedded
