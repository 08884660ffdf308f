/*
 * Screens and parses JSON texts under a nesting limit, and takes one command through the access
 * check and then the router, returning its outcome as a value. The depth scan comes before the
 * parser, so a text over the limit is never built into a tree. invoke_checked starts from a
 * not-found answer that the request's resolver overwrites.
 */
#include "webview/bridge/direct.hpp"

namespace brumo::webview {

std::string json_string(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// The deepest nesting of arrays and objects in a text, counted without parsing it (strings
// skipped); stops counting once `limit` is passed. Exact for valid JSON; anything else the
// parser refuses anyway.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
    // Brackets open at this point: with a limit of 2, [[1],[2]] peaks at 2 and passes, while [[[
    // returns at its third bracket.
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only above zero, so a stray closer cannot wrap the unsigned count.
            --depth;
        }
    }
    return false;
}

} // namespace

acl::Caller caller_for(std::string_view key, const PageOrigin& origin) {
    return acl::Caller{key, origin.window_label, origin.webview_label, origin.local_page,
                       origin.url};
}

DirectAnswer invoke_checked(const acl::ResolvedAcl& acl, const PageOrigin& origin, std::string name,
                            nlohmann::json args,
                            const std::function<bool(CommandRequest&)>& router) {
    auto admitted = acl::check(acl, caller_for(name, origin));
    if (!admitted) {
        return {DirectAnswer::Kind::Rejected, json_string(admitted.error())};
    }
    DirectAnswer answer{DirectAnswer::Kind::NotFound, json_string(command_not_found_text(name))};
    // The resolver writes to the local answer by reference, so the command has to answer before
    // this function returns.
    CommandRequest request{
        name, Payload{std::move(args)}, Resolver([&answer](bool ok, std::string json) {
            answer = {ok ? DirectAnswer::Kind::Resolved : DirectAnswer::Kind::Rejected,
                      std::move(json)};
        })};
    if (router && router(request)) {
        return answer;
    }
    // Also reached with an empty router; whatever the resolver stored is dropped when the router
    // returns false.
    return {DirectAnswer::Kind::NotFound, json_string(command_not_found_text(name))};
}

std::string too_deep_text() {
    return "invalid bridge message: arrays and objects nest deeper than " +
           std::to_string(max_message_depth) + " levels";
}

std::expected<nlohmann::json, JsonRefusal> parse_json_within(std::string_view text,
                                                             std::size_t max_depth) {
    if (nests_deeper_than(text, max_depth)) {
        return std::unexpected(JsonRefusal::TooDeep);
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::unexpected(JsonRefusal::NotJson);
    }
    return value;
}

} // namespace brumo::webview
