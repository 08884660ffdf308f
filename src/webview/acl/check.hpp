// The access check: every command message passes it before the router or a plug-in sees it.
#pragma once

#include "webview/acl/resolved.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::acl {

struct Caller {
    std::string_view key = {};           // exact command key, never trimmed or case-folded
    std::string_view window_label = {};  // window hosting the calling page
    std::string_view webview_label = {}; // its web view
    bool local_page = false;             // true only when the web view shows our own origin
    std::string_view page_url = {};      // the remote page's URL, when !local_page
};

// The scopes handed to a plug-in for one admitted call.
struct CallScope {
    Scope command = {}; // allow and deny entries of the command scopes the kept entries name
    Scope global = {};  // the plug-in-wide scope of the key's plug-in
};

struct Admission {
    std::vector<ResolvedEntry> entries = {}; // the kept entries, never empty
    Scope command_scope = {};
    Scope global_scope = {};

    CallScope scope() const { return {command_scope, global_scope}; }
};

// "Command " + key + " not allowed by ACL".
std::string refusal_text(std::string_view key);

// Admits the call when no denied entry and at least one allowed entry of exactly this key
// matches the page (own page, or a remote URL pattern) and the window label or the web-view
// label; refuses with refusal_text(key) otherwise.
std::expected<Admission, std::string> check(const ResolvedAcl&, const Caller&);

// The scopes for a call admitted through these entries.
CallScope scope_for_call(const ResolvedAcl&, std::string_view key,
                         std::span<const ResolvedEntry> kept);

} // namespace brumo::acl
