#pragma once

// zlib compression of frame bodies (ID3v2.4 section 4.1.2 flag k, version 2.3 section 3.3.1
// flag i).

#include "mp3/id3v2/error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace brumo::id3v2::detail {

// More than this is refused, so that a small crafted frame cannot take all memory. It bounds
// the frames of one tag together too: deflate packs about a thousand bytes into one, and many
// small frames that each stay below the bound would still add up to gigabytes.
inline constexpr std::size_t max_decompressed_size = 64u << 20;

// Inflates one zlib stream, to at most `limit` bytes. The size the frame announces is only a
// hint: writers got it wrong, and the stream knows where it ends.
std::expected<std::vector<std::uint8_t>, Error>
decompress_frame(std::span<const std::uint8_t> compressed, std::size_t size_hint,
                 std::size_t limit = max_decompressed_size);

// Deflates (the writer stores frames uncompressed; tests build fixtures with it).
std::vector<std::uint8_t> compress_frame(std::span<const std::uint8_t> data);

} // namespace brumo::id3v2::detail
