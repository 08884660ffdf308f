#pragma once

// The unsynchronisation scheme of ID3v2.4 section 6.1 (version 2.3: section 5): a $00 is put
// after every $FF that is followed by %111xxxxx or $00, so that no false MPEG sync appears.

#include <cstdint>
#include <span>
#include <vector>

namespace brumo::id3v2::detail {

// Undoes the scheme: every $00 that directly follows $FF is dropped.
std::vector<std::uint8_t> remove_unsynchronisation(std::span<const std::uint8_t> bytes);

// Applies the scheme (the writer never does; tests build fixtures with it).
std::vector<std::uint8_t> apply_unsynchronisation(std::span<const std::uint8_t> bytes);

} // namespace brumo::id3v2::detail
