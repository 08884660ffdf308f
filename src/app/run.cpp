/*
 * Brings the program up in a fixed order: crash handling first, then the application context, then
 * the web-view builder with its plugins, invoke handler and setup hook. The context is built on a
 * short-lived thread with a stack size of its own, while the starting thread waits for it and
 * takes the result from a struct on its own stack. A panic on that thread ends the process at
 * once, whereas failing to create the thread, make the fs plugin or run the builder panics on the
 * starting thread. Entries in the crash log mark the steps reached.
 */
#include "app/run.hpp"

#include "log/crash_log.hpp"
#include "lib/router.hpp"
#include "platform/platform.hpp"
#include "webview/assets/assets.hpp"
#include "webview/gtk/backend.hpp"
#include "webview/plugins/dialog.hpp"
#include "webview/plugins/fs.hpp"
#include "webview/plugins/opener.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <unistd.h>

#ifdef BRUMO_TEST_HOOKS
#include "webview/gtk/test_control.hpp"
#endif

namespace brumo {
namespace {

void write_line(int fd, std::string_view line) {
    // Without an attached stream the line is simply lost.
    (void)!::write(fd, line.data(), line.size());
}

#ifdef BRUMO_TEST_HOOKS
// Test builds only: BRUMO_TEST_PANIC names the start-up step that fails. (A failure inside
// generate_context is the context library's own switch, BRUMO_TEST_PANIC_IN_CONTEXT.)
bool test_failure(std::string_view step) {
    // getenv returns null for an unset variable, and a string_view must not be built from null,
    // hence the order of the two tests.
    const char* wanted = std::getenv("BRUMO_TEST_PANIC");
    return wanted != nullptr && std::string_view(wanted) == step;
}
#endif

// Carries the outcome from the context thread to its creator. It needs no lock, because the
// creator reads it only after the join.
struct ContextThread {
    std::optional<Context> context;
    bool panicked = false;
};

void* context_thread_main(void* data) {
    auto* state = static_cast<ContextThread*>(data);
    pthread_setname_np(pthread_self(), context_thread_name);
    // No exception may leave a thread's start function, or the process would terminate. A
    // PanicUnwind has been logged already, so only other exceptions are reported here.
    try {
        state->context.emplace(create_context_closure());
    } catch (const PanicUnwind&) {
        state->panicked = true;
    } catch (...) {
        report_escaped_exception(std::current_exception());
        state->panicked = true;
    }
    return nullptr;
}

Context context_from_thread() {
    ContextThread state;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The pthread calls return their error code instead of setting errno; the first failure is
    // kept and skips the creation.
    int error = pthread_attr_setstacksize(&attributes, context_thread_stack);
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes, &context_thread_main, &state);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // The size in this message is fixed text and has to be changed together with
        // context_thread_stack.
        panic("unable to create thread with 8MiB stack: " +
              platform::system_error_text(std::error_code(error, std::system_category())));
    }
    // The thread writes into state, a local of this function, so the join must come before state
    // is read or goes out of scope.
    pthread_join(thread, nullptr);
    if (state.panicked || !state.context) {
        // The thread's panic entry is in the log already; nothing else is logged.
        write_line(STDERR_FILENO, "BRUMO: creating the generated application context panicked\n");
        // _Exit skips stdio flushing, exit handlers and static destructors, so buffered output is
        // flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(panic_exit_code);
    }
    return std::move(*state.context);
}

} // namespace

void panic_hook(const PanicInfo& info) {
    append_crash_log("PANIC: " + panic_description(info));
}

Context create_context_closure() {
#ifdef BRUMO_TEST_HOOKS
    if (std::getenv("BRUMO_TEST_THREAD_INFO") != nullptr) {
        // Linux thread names take at most 15 bytes plus the terminating NUL.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        pthread_attr_t attributes;
        std::size_t stack = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
        std::string line =
            "CONTEXT-THREAD name=" + std::string(name) + " stack=" + std::to_string(stack) + "\n";
        write_line(STDOUT_FILENO, line);
    }
#endif
    return generate_context(assets::embedded_asset_table());
}

webview::SetupResult setup_hook(webview::App&) {
#ifdef BRUMO_TEST_HOOKS
    if (test_failure("setup")) {
        return std::unexpected(std::string("forced setup failure (test build)"));
    }
#endif
    append_crash_log("BRUMO_DEBUG: App setup complete");
    write_line(STDOUT_FILENO, "BRUMO: SETUP COMPLETE\n");
    return {};
}

void run() {
    // Comes before the other steps so that a panic in one of them reaches the log.
    set_panic_hook(&panic_hook);
    install_terminate_handler();
    append_crash_log("--- BRUMO STARTUP ---");
    append_crash_log("BRUMO_DEBUG: run() has started");

    Context context = context_from_thread();
    append_crash_log("BRUMO_DEBUG: Context generated");

    webview::Builder builder = webview::gtk::default_builder();
    builder.plugin(webview::plugins::opener_init());
    builder.plugin(webview::plugins::dialog_init());
    std::string fs_name = "fs";
#ifdef BRUMO_TEST_HOOKS
    if (test_failure("plugin")) {
        fs_name = "File System";
    }
#endif
    auto fs = webview::plugins::fs_init(fs_name);
    if (!fs) {
        panic("valid plugin: " + fs.error());
    }
    builder.plugin(std::move(*fs));
    builder.invoke_handler(&invoke_handler);
    builder.setup(&setup_hook);
#ifdef BRUMO_TEST_HOOKS
    webview::gtk::testing::install_test_control();
#endif

    // The context is moved into the builder and must not be used here afterwards.
    auto ran = builder.run(std::move(context));
    if (!ran) {
        panic("error while running the application: " + ran.error());
    }
}

} // namespace brumo
