#pragma once

// Telling a frame header from a sync pattern in other bytes, shared by the frame-header reader
// and the one walk of read_audio_info so that both take the same header.

#include "mp3/mpeg/mpeg.hpp"

namespace brumo::mpeg::detail {

// The bytes after a frame that the test looks at: enough for any tag header and a frame header.
constexpr std::size_t confirm_bytes = 32;

// Whether the frame of `candidate` that ends at `frame_end` is followed by the end of the file,
// a tag or a header of the same version, layer and sampling frequency. `after` holds the
// confirm_bytes bytes at `frame_end` (fewer only where the file ends).
bool frame_is_confirmed(const FrameHeader& candidate, std::uint64_t frame_end,
                        std::uint64_t file_size, std::span<const std::uint8_t> after);

} // namespace brumo::mpeg::detail
