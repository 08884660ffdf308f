// Splitting paths and path patterns into components (internal to the access-control library).
#pragma once

#include <string_view>
#include <vector>

namespace brumo::acl::detail {

struct PathParts {
    bool absolute = false;               // began with a separator
    std::vector<std::string_view> parts; // views into the text; never empty, "." or ".."
                                         // except leading ".." of a relative path
};

inline bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// With `resolve_dots`, "." goes and ".." removes the part before it, stopping at the root and
// at a leading drive ("C:"); without it every non-empty part is kept (patterns).
PathParts split_path(std::string_view text, bool resolve_dots);

} // namespace brumo::acl::detail
