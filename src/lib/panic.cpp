#include "lib/panic.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace brumo {
namespace {

void write_all(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void default_hook(const PanicInfo& info) {
    std::string text = "thread panicked at " + panic_description(info).substr(12) + "\n";
    write_all(STDERR_FILENO, text);
}

std::atomic<PanicHook> installed_hook{&default_hook};

void call_hook(const PanicInfo& info) noexcept {
    PanicHook hook = installed_hook.load();
    try {
        hook(info);
    } catch (...) {
        // A hook that throws must not turn one panic into two.
    }
}

PanicInfo info_at(const std::source_location& where, std::optional<std::string_view> message) {
    return PanicInfo{where.file_name(), where.line(), where.column(), message};
}

[[noreturn]] void on_terminate() noexcept {
    // Reached from any thread when an exception leaves it, or from an explicit std::terminate.
    if (std::exception_ptr error = std::current_exception()) {
        report_escaped_exception(error);
    } else {
        call_hook(info_at(std::source_location::current(),
                          "terminate called without an active exception"));
    }
    std::fflush(nullptr);
    std::_Exit(panic_exit_code);
}

} // namespace

std::string panic_description(const PanicInfo& info) {
    std::string text = "panicked at ";
    text += info.file;
    text += ':';
    text += std::to_string(info.line);
    text += ':';
    text += std::to_string(info.column);
    if (info.message) {
        text += ":\n";
        text += *info.message;
    }
    return text;
}

PanicHook set_panic_hook(PanicHook hook) noexcept {
    return installed_hook.exchange(hook != nullptr ? hook : &default_hook);
}

void panic(std::string_view message, std::source_location where) {
    call_hook(info_at(where, message));
    throw PanicUnwind{};
}

void panic_without_message(std::source_location where) {
    call_hook(info_at(where, std::nullopt));
    throw PanicUnwind{};
}

void report_escaped_exception(std::exception_ptr error, std::source_location where) {
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const PanicUnwind&) {
        // Its hook call happened where it was raised.
    } catch (const std::exception& e) {
        std::string message = std::string("uncaught exception: ") + e.what();
        call_hook(info_at(where, message));
    } catch (...) {
        call_hook(info_at(where, std::nullopt));
    }
}

void install_terminate_handler() noexcept {
    std::set_terminate(&on_terminate);
}

} // namespace brumo
