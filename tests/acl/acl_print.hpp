// Readable gtest output for the access-control records.
#pragma once

#include "webview/acl/acl.hpp"

#include <ostream>

namespace brumo::acl {

// Has to stay in the namespace of the record, where gtest finds it by argument-dependent lookup.
// Only the first window label is shown: {local, windows 1 (main), webviews 0, scope 1}.
inline void PrintTo(const ResolvedEntry& e, std::ostream* os) {
    *os << "{" << (e.context.local ? "local" : "remote") << ", windows " << e.windows.size()
        << (e.windows.empty() ? "" : " (" + e.windows[0] + ")") << ", webviews "
        << e.webviews.size() << ", scope ";
    if (e.scope_id)
        *os << *e.scope_id;
    else
        *os << "none";
    *os << "}";
}

inline void PrintTo(const Scope& s, std::ostream* os) {
    *os << "allow " << nlohmann::json(s.allow).dump() << " deny " << nlohmann::json(s.deny).dump();
}

} // namespace brumo::acl
