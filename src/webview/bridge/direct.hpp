// One own command checked and routed on the calling thread, for tools that speak for the page
// (brumo-invoke). Needs only the access tables and the router, not the rest of the bridge.
#pragma once

#include "lib/router.hpp"
#include "webview/acl/check.hpp"
#include "webview/acl/resolved.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace brumo::webview {

// A JSON string of `text`; invalid UTF-8 becomes U+FFFD instead of failing.
std::string json_string(std::string_view text);

// Who sent a message.
struct PageOrigin {
    std::string window_label = "main";
    std::string webview_label = "main";
    bool local_page = false; // the web view shows the application's own origin
    std::string url;         // the page's address, for remote pages
};

// The caller the access check sees for `key` sent from `origin`.
acl::Caller caller_for(std::string_view key, const PageOrigin& origin);

// The check and the router for one own command on the calling thread: refused keys get the ACL
// text, unknown names "Command X not found" (kind NotFound).
struct DirectAnswer {
    enum class Kind { Resolved, Rejected, NotFound };
    Kind kind;
    std::string json; // the success or error value, a JSON text
};
DirectAnswer invoke_checked(const acl::ResolvedAcl& acl, const PageOrigin& origin, std::string name,
                            nlohmann::json args,
                            const std::function<bool(CommandRequest&)>& router);

// How deep arrays and objects may nest in one message (the message object itself is the first
// level). Whatever reads a value recursively (a copy, a comparison, an error text) spends
// stack on every level, and a page can send a value a hundred thousand levels deep.
inline constexpr std::size_t max_message_depth = 128;

// "invalid bridge message: arrays and objects nest deeper than 128 levels"
std::string too_deep_text();

enum class JsonRefusal { NotJson, TooDeep };
// A JSON text parsed only when its arrays and objects nest at most `max_depth` levels deep;
// a deeper text is refused before it is parsed.
std::expected<nlohmann::json, JsonRefusal> parse_json_within(std::string_view text,
                                                             std::size_t max_depth);

} // namespace brumo::webview
