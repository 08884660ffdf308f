// brumo-invoke COMMAND ['JSON-ARGS']
//
// Sends one command request to the router exactly as the page's bridge does: the argument
// text is parsed by the same JSON parser, the request carries it as its payload, and the answer
// is printed on standard output.
//   exit 0: the call was resolved; the JSON success value is printed.
//   exit 1: the call was rejected; the JSON error value is printed.
//   exit 2: no such command; "Command X not found" is printed.
//   exit 64: wrong usage or an argument text that is not JSON (message on standard error).

#include "lib/router.hpp"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr int exit_resolved = 0;
constexpr int exit_rejected = 1;
constexpr int exit_not_found = 2;
constexpr int exit_usage = 64;

int usage() {
    std::cerr << "usage: brumo-invoke COMMAND ['JSON-ARGS']\n"
                 "  e.g. brumo-invoke get_mp3_metadata '{\"dirPath\": \"/music\"}'\n";
    return exit_usage;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        return usage();
    }
    const std::string name = argv[1];
    const std::string args_text = argc == 3 ? argv[2] : "{}";
    nlohmann::json args = nlohmann::json::parse(args_text, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
        std::cerr << "brumo-invoke: JSON-ARGS is not valid JSON\n";
        return exit_usage;
    }

    bool answered = false;
    bool ok = false;
    std::string answer;
    brumo::CommandRequest request{name, brumo::Payload{std::move(args)},
                                  brumo::Resolver([&](bool resolved, std::string json) {
                                      answered = true;
                                      ok = resolved;
                                      answer = std::move(json);
                                  })};
    if (!brumo::invoke_handler(request)) {
        std::cout << brumo::command_not_found_text(name) << '\n';
        return exit_not_found;
    }
    if (!answered) {
        std::cerr << "brumo-invoke: the router did not answer\n";
        return exit_rejected;
    }
    std::cout << answer << '\n';
    std::cout.flush();
    return ok ? exit_resolved : exit_rejected;
}
