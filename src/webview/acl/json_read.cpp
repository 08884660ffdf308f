/*
 * Reads JSON text and checks the shape of its values before they are used. Each function returns
 * either the value or an error message that begins with the caller's name for the place, so a
 * failure can be traced to its source. Nothing is converted or filled in: a value of the wrong
 * type is an error.
 */
#include "webview/acl/json_read.hpp"

#include <algorithm>

namespace brumo::acl::detail {

Read<Json> parse_json(std::string_view text, std::string_view what) {
    // The last argument turns exceptions off; a syntax error then yields a discarded value, which
    // has to be tested before any other use.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(std::string(what) + ": not valid JSON");
    if (!value.is_object())
        return std::unexpected(std::string(what) + ": expected an object");
    return value;
}

// Refuses names outside the known list, so a misspelt member is reported instead of ignored. It
// does not ask that known members be present.
Read<void> only_members(const Json& object, std::initializer_list<std::string_view> known,
                        std::string_view where) {
    if (!object.is_object())
        return std::unexpected(std::string(where) + ": expected an object");
    for (const auto& [name, value] : object.items()) {
        if (std::find(known.begin(), known.end(), name) == known.end())
            return std::unexpected(std::string(where) + ": unknown member \"" + name + "\"");
    }
    return {};
}

Read<std::string> read_string(const Json& value, std::string_view where) {
    if (!value.is_string())
        return std::unexpected(std::string(where) + ": expected a string");
    return value.get<std::string>();
}

Read<std::vector<std::string>> read_strings(const Json& value, std::string_view where) {
    if (!value.is_array())
        return std::unexpected(std::string(where) + ": expected a list of strings");
    std::vector<std::string> out;
    // One wrong item fails the whole list; an empty array is valid and gives an empty vector.
    for (const Json& item : value) {
        if (!item.is_string())
            return std::unexpected(std::string(where) + ": expected a list of strings");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Read<std::vector<Json>> read_scope_entries(const Json& value, std::string_view where) {
    if (!value.is_array())
        return std::unexpected(std::string(where) + ": expected a list of scope entries");
    std::vector<Json> out;
    // Only the type of each entry is checked here, not its members.
    for (const Json& item : value) {
        if (!item.is_object())
            return std::unexpected(std::string(where) + ": a scope entry must be an object");
        out.push_back(item);
    }
    return out;
}

} // namespace brumo::acl::detail
