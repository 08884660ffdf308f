/*
 * Turns the JSON text of a capability into a Capability, and gives up with an error text at the
 * first thing that doesn't fit. parse_capability checks the member names before it reads any
 * value, then fills the result one member at a time and passes each item of the permission list to
 * read_entry. main_capability sends the embedded text through the same parser, so it meets the
 * same checks.
 */
#include "webview/acl/capability.hpp"

#include "webview/acl/embedded.hpp"
#include "webview/acl/json_read.hpp"

namespace brumo::acl {
namespace {

using detail::Json;
using detail::Read;

// Both spellings end in the same type: "fs:default" gives an entry with neither list set, while
// {"identifier": "fs:default", "allow": [...]} gives one with allow set and deny left as nullopt.
Read<CapabilityPermission> read_entry(const Json& value) {
    if (value.is_string())
        return CapabilityPermission{value.get<std::string>(), std::nullopt, std::nullopt};
    if (auto ok = detail::only_members(value, {"identifier", "allow", "deny"}, "capability entry");
        !ok)
        return std::unexpected(ok.error());
    // Has to precede the lookup below: operator[] on a const Json doesn't insert a missing key,
    // its behaviour is undefined.
    if (!value.contains("identifier"))
        return std::unexpected("capability entry: missing \"identifier\"");
    auto id = detail::read_string(value["identifier"], "capability entry");
    if (!id)
        return std::unexpected(id.error());
    CapabilityPermission entry{*id, std::nullopt, std::nullopt};
    // An absent list stays nullopt instead of becoming an empty vector, since scoped() asks only
    // has_value() and would count an empty one as a scope.
    for (auto [name, target] : {std::pair{"allow", &entry.allow}, std::pair{"deny", &entry.deny}}) {
        if (!value.contains(name))
            continue;
        auto entries = detail::read_scope_entries(value[name], "capability entry " + *id);
        if (!entries)
            return std::unexpected(entries.error());
        *target = *entries;
    }
    return entry;
}

} // namespace

std::expected<Capability, std::string> parse_capability(std::string_view json_text) {
    auto root = detail::parse_json(json_text, "capability");
    if (!root)
        return std::unexpected(root.error());
    const Json& c = *root;
    if (auto ok = detail::only_members(
            c,
            {"identifier", "description", "local", "remote", "windows", "webviews", "permissions"},
            "capability");
        !ok)
        return std::unexpected(ok.error());
    // Only these two are required. Every other member keeps its default from Capability when
    // absent, so a text without "local" still admits the application's own page.
    if (!c.contains("identifier") || !c.contains("permissions"))
        return std::unexpected("capability: needs \"identifier\" and \"permissions\"");

    Capability cap;
    auto id = detail::read_string(c["identifier"], "capability identifier");
    if (!id)
        return std::unexpected(id.error());
    cap.identifier = *id;
    if (c.contains("description")) {
        auto text = detail::read_string(c["description"], "capability description");
        if (!text)
            return std::unexpected(text.error());
        cap.description = *text;
    }
    if (c.contains("local")) {
        if (!c["local"].is_boolean())
            return std::unexpected("capability: \"local\" must be true or false");
        cap.local = c["local"].get<bool>();
    }
    if (c.contains("remote")) {
        const Json& remote = c["remote"];
        if (auto ok = detail::only_members(remote, {"urls"}, "capability remote"); !ok)
            return std::unexpected(ok.error());
        // A "remote" object without "urls" is accepted and leaves remote_urls empty, just as if
        // "remote" were absent.
        if (remote.contains("urls")) {
            auto urls = detail::read_strings(remote["urls"], "capability remote urls");
            if (!urls)
                return std::unexpected(urls.error());
            cap.remote_urls = *urls;
        }
    }
    for (auto [name, target] :
         {std::pair{"windows", &cap.windows}, std::pair{"webviews", &cap.webviews}}) {
        if (!c.contains(name))
            continue;
        auto list = detail::read_strings(c[name], std::string("capability ") + name);
        if (!list)
            return std::unexpected(list.error());
        *target = *list;
    }
    if (!c["permissions"].is_array())
        return std::unexpected("capability: \"permissions\" must be a list");
    // Entries keep the order of the text, and repeated identifiers are kept too. One bad item
    // fails the whole parse, so a caller never gets a partly filled capability.
    for (const Json& item : c["permissions"]) {
        auto entry = read_entry(item);
        if (!entry)
            return std::unexpected(entry.error());
        cap.permissions.push_back(std::move(*entry));
    }
    return cap;
}

std::expected<Capability, std::string> main_capability() {
    // Parsed anew on each call; the prefix tells which capability an error is about.
    auto cap = parse_capability(embedded::main_capability_json);
    if (!cap)
        return std::unexpected("capabilities/main.json: " + cap.error());
    return cap;
}

} // namespace brumo::acl
