// Strict readers for the JSON forms of manifests and capabilities (internal).
#pragma once

#include <expected>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::acl::detail {

using Json = nlohmann::json;
template <class T> using Read = std::expected<T, std::string>;

Read<Json> parse_json(std::string_view text, std::string_view what);
// Refuses members not in `known`; `where` names the object in the error text.
Read<void> only_members(const Json& object, std::initializer_list<std::string_view> known,
                        std::string_view where);
Read<std::string> read_string(const Json& value, std::string_view where);
Read<std::vector<std::string>> read_strings(const Json& value, std::string_view where);
// Each entry must be a JSON object.
Read<std::vector<Json>> read_scope_entries(const Json& value, std::string_view where);

} // namespace brumo::acl::detail
