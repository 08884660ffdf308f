#pragma once

// Internals shared by the system-specific files of the platform layer.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <system_error>

namespace brumo::platform {
class File;
}

namespace brumo::platform::detail {

// The write-failure hook: sets `allowed` to how many of `wanted` bytes may be written and
// returns false when the write must then fail with "no space left on device".
bool take_write_budget(std::size_t wanted, std::size_t& allowed);

bool renameat2_is_refused();
bool new_files_are_refused();

// The system's "bad handle" error: what a write to a closed or committed file gives.
std::error_code bad_handle_error();
// What commit gives after a failed write left the new file incomplete.
std::error_code incomplete_file_error();

// The length of an open file that read_whole_file reads up to; an error for what has no end to
// read up to (a folder, a device, a pipe).
std::expected<std::uint64_t, std::error_code> whole_file_size(const File& file);

} // namespace brumo::platform::detail
