// Start-up of the program: run() prepares the web-view layer and hands it control; the setup
// hook and the panic hook are the two callbacks it installs.
#pragma once

#include "lib/context.hpp"
#include "lib/panic.hpp"
#include "webview/bridge/app.hpp"

namespace brumo {

// Does not come back while the application runs: closing the window ends the process with
// exit code 0; a failed start panics out of it (main then ends with exit code 101).
void run();

// The context thread's body: the application context from the embedded asset table.
Context create_context_closure();

// The framework's setup callback, called once after the window "main" exists.
webview::SetupResult setup_hook(webview::App& app);

// The process-wide panic hook: one "PANIC: " entry in the diagnostics log, nothing else.
void panic_hook(const PanicInfo& info);

// The context thread's kernel name (Linux keeps 15 bytes): it generates the app context.
inline constexpr const char* context_thread_name = "gen-app-context";
inline constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

} // namespace brumo
