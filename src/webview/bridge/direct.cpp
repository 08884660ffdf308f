#include "webview/bridge/direct.hpp"

namespace brumo::webview {

namespace {
std::string json_string_of(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
        return {DirectAnswer::Kind::Rejected, json_string_of(admitted.error())};
    }
    DirectAnswer answer{DirectAnswer::Kind::NotFound, json_string_of(command_not_found_text(name))};
    CommandRequest request{
        name, Payload{std::move(args)}, Resolver([&answer](bool ok, std::string json) {
            answer = {ok ? DirectAnswer::Kind::Resolved : DirectAnswer::Kind::Rejected,
                      std::move(json)};
        })};
    if (router && router(request)) {
        return answer;
    }
    return {DirectAnswer::Kind::NotFound, json_string_of(command_not_found_text(name))};
}

} // namespace brumo::webview
