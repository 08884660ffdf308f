#pragma once

// The ten-byte tag header (ID3v2.4 section 3.1, version 2.3 section 3.1, version 2.2 section
// 3.1), the extended header (ID3v2.4 section 3.2, version 2.3 section 3.2) and the footer
// (ID3v2.4 section 3.4).

#include "mp3/id3v2/error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace brumo::id3v2::detail {

inline constexpr std::size_t header_size = 10;
inline constexpr std::size_t footer_size = 10;

struct TagHeader {
    std::uint8_t major = 4;
    std::uint8_t revision = 0;
    std::uint8_t flags = 0;
    std::uint32_t size = 0; // bytes after the header, the footer not counted

    bool unsynchronisation() const { return flags & 0x80; }
    bool extended_header() const { return major >= 3 && (flags & 0x40); }
    bool compression() const { return major == 2 && (flags & 0x40); } // version 2.2 only
    bool footer() const { return major >= 4 && (flags & 0x10); }
    // Header, body and footer.
    std::uint64_t total_size() const {
        return header_size + std::uint64_t{size} + (footer() ? footer_size : 0);
    }
};

// The header of a tag the reader can decode: NoTag when the bytes do not begin with "ID3" (or
// are fewer than ten); otherwise the version and flag checks. The writer replaces the region
// this header declares.
std::expected<TagHeader, Error> parse_header(std::span<const std::uint8_t> bytes);

// "ID3", the version, the flags and the synchsafe size; the size must be below 2^28.
std::vector<std::uint8_t> render_header(const TagHeader& header);

// Bytes that the extended header at the start of the tag body takes, given the tag's version.
// `start` holds the first bytes of the body (after unsynchronisation was undone in version
// 2.3), `body_size` its whole length.
std::expected<std::size_t, Error> extended_header_length(std::span<const std::uint8_t> start,
                                                         std::uint64_t body_size,
                                                         std::uint8_t major);

} // namespace brumo::id3v2::detail
