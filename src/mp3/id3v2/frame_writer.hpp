#pragma once

// Renders one frame as version 2.4 writes it: header (ID3v2.4 section 4.1) and body, nothing
// unsynchronised, compressed or encrypted.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/frame.hpp"

#include <cstdint>
#include <expected>
#include <vector>

namespace brumo::id3v2::detail {

// Appends the frame. Fails for an id that is not four valid characters, for content that does
// not fit its id, and for text that its encoding cannot hold; `out` is then unchanged.
std::expected<void, Error> render_frame(const Frame& frame, std::vector<std::uint8_t>& out);

} // namespace brumo::id3v2::detail
