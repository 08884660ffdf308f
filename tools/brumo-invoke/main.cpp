// brumo-invoke COMMAND ['JSON-ARGS']
//
// Sends one command request exactly as the page of the window "main" does: the argument text is
// parsed by the same JSON parser under the same nesting bound, the access check runs first,
// then the router; the answer is printed on standard output. Plug-in commands are not served
// here.
//   exit 0: the call was resolved; the JSON success value is printed.
//   exit 1: the call was rejected (by the bridge, the access check or the command); the JSON
//           error value is printed.
//   exit 2: no such command; "Command X not found" is printed.
//   exit 64: wrong usage or an argument text that is not JSON (message on standard error).

#include "lib/router.hpp"
#include "platform/platform.hpp"
#include "webview/acl/acl.hpp"
#include "webview/bridge/direct.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr int exit_resolved = 0;
constexpr int exit_rejected = 1;
constexpr int exit_not_found = 2;
constexpr int exit_usage = 64;

int usage() {
    brumo::platform::write_standard_error(
        "usage: brumo-invoke COMMAND ['JSON-ARGS']\n"
        "  e.g. brumo-invoke get_mp3_metadata '{\"dirPath\": \"/music\"}'\n");
    return exit_usage;
}

int print(const std::string& text, int code) {
    brumo::platform::write_standard_output(text + "\n");
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // As UTF-8 on every system (on Windows from the wide command line, not the code page).
    const std::vector<std::string> arguments = brumo::platform::utf8_arguments(argc, argv);
    if (arguments.size() < 2 || arguments.size() > 3) {
        return usage();
    }
    const std::string& name = arguments[1];
    const std::string args_text = arguments.size() == 3 ? arguments[2] : "{}";
    // The arguments sit one level below the page's message object.
    auto args = brumo::webview::parse_json_within(args_text, brumo::webview::max_message_depth - 1);
    if (!args && args.error() == brumo::webview::JsonRefusal::TooDeep) {
        return print(nlohmann::json(brumo::webview::too_deep_text()).dump(), exit_rejected);
    }
    if (!args) {
        brumo::platform::write_standard_error("brumo-invoke: JSON-ARGS is not valid JSON\n");
        return exit_usage;
    }

    const brumo::acl::ResolvedAcl acl = brumo::acl::resolve_main_capability();
    brumo::webview::PageOrigin origin;
    origin.window_label = "main";
    origin.webview_label = "main";
    origin.local_page = true;
    const auto answer = brumo::webview::invoke_checked(
        acl, origin, name, std::move(*args),
        [](brumo::CommandRequest& request) { return brumo::invoke_handler(request); });
    switch (answer.kind) {
    case brumo::webview::DirectAnswer::Kind::NotFound:
        return print(brumo::command_not_found_text(name), exit_not_found);
    case brumo::webview::DirectAnswer::Kind::Resolved:
        return print(answer.json, exit_resolved);
    case brumo::webview::DirectAnswer::Kind::Rejected:
        break;
    }
    return print(answer.json, exit_rejected);
}
