// Panics: the program's one way of giving up on a defect. A panic reports itself through the
// process-wide hook and then unwinds the stack; the unwinding stops only at a thread's or an
// event loop's boundary (the context thread, the command thread, main), never inside the code
// that panicked.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace brumo {

// What the hook receives: where the panic happened (the file as the build recorded it) and its
// text message, when it has one.
struct PanicInfo {
    std::string_view file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::optional<std::string_view> message;
};

// "panicked at FILE:LINE:COLUMN", then ":\n" and the message when there is one.
std::string panic_description(const PanicInfo& info);

// Called on the panicking thread before the stack unwinds. May run on any thread at any time,
// so it must not take locks that the panicking code could hold.
using PanicHook = void (*)(const PanicInfo&);

// Installs the process-wide hook and returns the one it replaces. The default hook writes
// "thread panicked at ..." to standard error.
PanicHook set_panic_hook(PanicHook hook) noexcept;

// What a panic throws once the hook has run. Deliberately not a std::exception, so that no
// `catch (const std::exception&)` on the way swallows it.
struct PanicUnwind {};

// Reports through the hook, then unwinds.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());
// A panic that carries no text message.
[[noreturn]] void
panic_without_message(std::source_location where = std::source_location::current());

// Reports an exception that reached a boundary without being handled: a PanicUnwind has been
// reported already; anything else goes through the hook as a panic at `where` whose message
// names the exception.
void report_escaped_exception(std::exception_ptr error,
                              std::source_location where = std::source_location::current());

// Makes std::terminate (and so every exception that leaves a thread or main) go through the
// hook, then ends the process with exit code 101.
void install_terminate_handler() noexcept;

// The exit code of a process that ended by a panic.
inline constexpr int panic_exit_code = 101;

} // namespace brumo
