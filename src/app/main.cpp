#include "app/run.hpp"

#include <csignal>
#include <unistd.h>

int main() {
    // A standard output whose reader went away must cost a line, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    // One write of the whole line; without a standard output it is lost, as intended.
    static constexpr char line[] = "BRUMO: STARTING MAIN\n";
    (void)!::write(STDOUT_FILENO, line, sizeof line - 1);
    try {
        brumo::run();
    } catch (const brumo::PanicUnwind&) {
        // The hook has logged it where it happened.
        return brumo::panic_exit_code;
    }
    return 0;
}
