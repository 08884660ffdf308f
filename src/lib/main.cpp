#include "lib/run.hpp"

#include <unistd.h>

int main() {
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
