#pragma once

// The frame-header reader without its confirmation: the first valid frame header, searched byte
// by byte with tags stepped over. The reader must find a header exactly where this does, and
// give this one when it confirms none.

#include "mp3/mpeg/mpeg.hpp"

#include <optional>
#include <span>

namespace brumo::test::mpeg {

inline std::optional<std::uint64_t> first_valid_header(std::span<const std::uint8_t> bytes) {
    std::uint64_t pos = 0;
    while (pos < bytes.size()) {
        auto rest = bytes.subspan(static_cast<std::size_t>(pos));
        if (rest[0] == 0xFF && brumo::mpeg::parse_frame_header(rest)) {
            return pos;
        }
        std::uint64_t tag = brumo::mpeg::tag_length_at(rest);
        pos += tag > 0 ? tag : 1;
    }
    return std::nullopt;
}

} // namespace brumo::test::mpeg
