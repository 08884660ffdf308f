// The browser tests' host: the same asset table, host page script, access check, router and
// plug-ins as the window, served over HTTP on 127.0.0.1 so that Chromium can load the page.
// Desktop services are stand-ins the tests steer and read: the folder picker answers with a
// folder the tests set, message boxes and opener or window calls are recorded. Only tests
// start it. The page (which carries the bridge's token) is served only with the per-run
// secret that the host prints to the one who started it; every bridge and test request must
// carry the per-run token.
#pragma once

#include "webview/bridge/app.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace brumo::webview::http {

struct Options {
    std::optional<std::string> picker_folder; // what the folder picker answers (none: cancel)
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free port
    // How long a request head may take to arrive (tests of slow clients shorten or lengthen
    // it); the server's own bound when unset.
    std::optional<std::chrono::milliseconds> head_time;
};

// Paths the host serves besides the page.
inline constexpr const char* invoke_path = "/__brumo__/invoke";
inline constexpr const char* test_prefix = "/__brumo_test__/";
inline constexpr const char* token_header = "X-Brumo-Token";
// The query parameter of the page's address that carries the secret; the host answers it
// with a cookie, so that the page's own requests carry the secret from then on.
inline constexpr const char* secret_parameter = "brumo-secret";

// The backend prints one line "BRUMO_TEST_HOST {"url": ..., "token": ...}" on standard output
// once it listens, then serves until the process is ended. The url is the page's address
// with the secret in its query.
Builder default_builder(Options options);

// The page shell with the host page script placed first in its head, so that it runs before
// any script of the page.
std::string inject_host_script(std::string_view html, std::string_view script);

} // namespace brumo::webview::http
