/*
 * Decides whether a caller may run a command and gathers the scopes that go with the permission.
 * check looks the caller's key up among the denied entries, then among the allowed ones, and
 * applies tests each entry against the caller's page and labels. The allowed entries that pass go
 * on to scope_for_call, which builds the scopes from them. The access list is only read.
 */
#include "webview/acl/check.hpp"

#include "webview/acl/glob.hpp"

#include <algorithm>

namespace brumo::acl {
namespace {

// An empty pattern list matches nothing, so it never means "everything".
bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return glob_match(p, text); });
}

// The page must fit, and then one label is enough: windows {"main"} with no webviews still admits
// a caller whose window is "main". A local entry never serves a remote page, even if its URL
// patterns would match.
bool applies(const ResolvedEntry& entry, const Caller& caller) {
    bool page = caller.local_page ? entry.context.local
                                  : !entry.context.local &&
                                        any_matches(entry.context.remote_urls, caller.page_url);
    if (!page)
        return false;
    return any_matches(entry.windows, caller.window_label) ||
           any_matches(entry.webviews, caller.webview_label);
}

// Skips entries already present, compared as JSON values, and keeps first-seen order: [a, b] plus
// [b, c] gives [a, b, c].
void append(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
    for (const nlohmann::json& entry : from) {
        if (std::find(to.begin(), to.end(), entry) == to.end())
            to.push_back(entry);
    }
}

} // namespace

std::string refusal_text(std::string_view key) {
    std::string text = "Command ";
    text += key;
    text += " not allowed by ACL";
    return text;
}

std::expected<Admission, std::string> check(const ResolvedAcl& acl, const Caller& caller) {
    // Denial goes first: a single denied entry that applies refuses the call, whatever is allowed.
    // One that applies only to other windows or pages doesn't.
    if (auto denied = acl.denied.find(caller.key); denied != acl.denied.end()) {
        const auto& entries = denied->second;
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const ResolvedEntry& e) { return applies(e, caller); }))
            return std::unexpected(refusal_text(caller.key));
    }
    auto allowed = acl.allowed.find(caller.key); // whole key, byte for byte
    if (allowed == acl.allowed.end())
        return std::unexpected(refusal_text(caller.key));
    Admission admission;
    for (const ResolvedEntry& entry : allowed->second) {
        if (applies(entry, caller))
            admission.entries.push_back(entry);
    }
    if (admission.entries.empty())
        return std::unexpected(refusal_text(caller.key));
    // Only the entries kept above are passed, so scopes granted to other windows or pages don't
    // reach this call.
    CallScope scope = scope_for_call(acl, caller.key, admission.entries);
    admission.command_scope = std::move(scope.command);
    admission.global_scope = std::move(scope.global);
    return admission;
}

CallScope scope_for_call(const ResolvedAcl& acl, std::string_view key,
                         std::span<const ResolvedEntry> kept) {
    CallScope out;
    for (const ResolvedEntry& entry : kept) {
        // An entry without a scope adds nothing, so beside one that allows [x] the result is still
        // [x].
        if (!entry.scope_id)
            continue;
        if (auto it = acl.command_scopes.find(*entry.scope_id); it != acl.command_scopes.end()) {
            append(out.command.allow, it->second.allow);
            append(out.command.deny, it->second.deny);
        }
    }
    // The plug-in's global scope is taken whole, whichever entries were kept.
    std::string_view plugin = plugin_of_key(key);
    if (!plugin.empty()) {
        if (auto it = acl.global_scopes.find(plugin); it != acl.global_scopes.end())
            out.global = it->second;
    }
    return out;
}

} // namespace brumo::acl
