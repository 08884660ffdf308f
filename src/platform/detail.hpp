#pragma once

// Internals shared by the system-specific files of the platform layer.

#include <cstddef>
#include <system_error>

namespace brumo::platform::detail {

// The write-failure hook: sets `allowed` to how many of `wanted` bytes may be written and
// returns false when the write must then fail with "no space left on device".
bool take_write_budget(std::size_t wanted, std::size_t& allowed);

bool renameat2_is_refused();

// The system's "bad handle" error: what a write to a closed or committed file gives.
std::error_code bad_handle_error();

} // namespace brumo::platform::detail
