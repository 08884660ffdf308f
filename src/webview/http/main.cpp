// brumo-test-host [--picker-folder DIR] [--port N] [--head-time MS]
// Serves the page and the bridge on 127.0.0.1 for the browser tests; see test_host.hpp.
#include "lib/context.hpp"
#include "lib/panic.hpp"
#include "lib/router.hpp"
#include "log/crash_log.hpp"
#include "webview/assets/assets.hpp"
#include "webview/http/test_host.hpp"
#include "webview/plugins/dialog.hpp"
#include "webview/plugins/fs.hpp"
#include "webview/plugins/opener.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void log_panic(const brumo::PanicInfo& info) {
    brumo::append_crash_log("PANIC: " + brumo::panic_description(info));
}

// 2 marks a wrong command line, apart from 1 for a server that could not run.
int usage() {
    std::fputs("usage: brumo-test-host [--picker-folder DIR] [--port N] [--head-time MS]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    brumo::webview::http::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option without its value, as in a final "--port", fails the `i + 1 < argc` test and
        // ends in usage.
        if (arg == "--picker-folder" && i + 1 < argc) {
            options.picker_folder = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--head-time" && i + 1 < argc) {
            // For the tests of slow clients only.
            int ms = std::atoi(argv[++i]);
            // atoi gives 0 for text that does not start with a number, so "abc" is refused along
            // with 0 and negative times.
            if (ms <= 0) {
                return usage();
            }
            options.head_time = std::chrono::milliseconds(ms);
        } else {
            return usage();
        }
    }
    // Installed before the context is built, so that a panic in the steps below is logged as well.
    brumo::set_panic_hook(&log_panic);
    brumo::install_terminate_handler();
    try {
        brumo::Context context = brumo::generate_context(brumo::assets::embedded_asset_table());
        auto builder = brumo::webview::http::default_builder(std::move(options));
        builder.plugin(brumo::webview::plugins::opener_init());
        builder.plugin(brumo::webview::plugins::dialog_init());
        auto fs = brumo::webview::plugins::fs_init("fs");
        if (!fs) {
            // panic must not return: the next use of `fs` moves out its value, which a failed
            // result does not have.
            brumo::panic("valid plugin: " + fs.error());
        }
        builder.plugin(std::move(*fs));
        builder.invoke_handler(&brumo::invoke_handler);
        auto ran = builder.run(std::move(context));
        if (!ran) {
            std::fprintf(stderr, "brumo-test-host: %s\n", ran.error().c_str());
            return 1;
        }
    } catch (const brumo::PanicUnwind&) {
        // A panic that unwinds this thread ends here, after the objects in the try block were
        // destroyed, and gives the process its own exit code.
        return brumo::panic_exit_code;
    }
    return 0;
}
