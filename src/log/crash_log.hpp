#pragma once

// The diagnostics log: one append-only text file, "brumo_crash_log.txt" in the user's temporary
// folder, shared by every run. It is the only lasting trace of a windowed program.

#include <filesystem>
#include <string_view>

namespace brumo {

// Appends `text` (UTF-8, unchanged, may be empty or hold line feeds) and one line feed. Opens
// and closes the file for every entry, so nothing is lost when the process dies right after.
// Never reports a failure and never throws; callable from any thread.
void append_crash_log(std::string_view text) noexcept;

// The file the next entry goes to (the temporary folder is looked up anew on every call);
// empty when the system reports no temporary folder.
std::filesystem::path crash_log_path();

} // namespace brumo
