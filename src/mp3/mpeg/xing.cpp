// The Xing/Info header (Xing Technology's VBR header, written by LAME as "Info" for constant bit
// rate): "Xing" or "Info", 32-bit big-endian flags, then the fields the flags announce, in this
// order: frame count (bit 0), byte count (bit 1), 100-byte TOC (bit 2), quality (bit 3). It
// stands in the first frame's main data, right after the side information.

#include "mp3/mpeg/mpeg.hpp"

namespace brumo::mpeg {

namespace {

std::uint32_t big_endian32(std::span<const std::uint8_t> b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::optional<XingHeader> parse_xing_at(std::span<const std::uint8_t> frame, std::size_t offset) {
    if (frame.size() < offset + 8) {
        return std::nullopt;
    }
    auto tag = frame.subspan(offset, 4);
    bool xing = tag[0] == 'X' && tag[1] == 'i' && tag[2] == 'n' && tag[3] == 'g';
    bool info = tag[0] == 'I' && tag[1] == 'n' && tag[2] == 'f' && tag[3] == 'o';
    if (!xing && !info) {
        return std::nullopt;
    }
    XingHeader header;
    header.is_info = info;
    std::uint32_t flags = big_endian32(frame.subspan(offset + 4, 4));
    std::size_t at = offset + 8;
    if ((flags & 1) != 0) {
        if (frame.size() < at + 4) {
            return std::nullopt;
        }
        header.frames = big_endian32(frame.subspan(at, 4));
        at += 4;
    }
    if ((flags & 2) != 0 && frame.size() >= at + 4) {
        header.bytes = big_endian32(frame.subspan(at, 4));
    }
    return header;
}

} // namespace

std::optional<XingHeader> parse_xing(std::span<const std::uint8_t> frame,
                                     const FrameHeader& header) {
    if (header.layer != Layer::III) {
        return std::nullopt;
    }
    if (auto found = parse_xing_at(frame, header.xing_offset())) {
        return found;
    }
    // Some encoders place it as if no CRC followed the header.
    if (header.crc_protected) {
        return parse_xing_at(frame, header.xing_offset() - 2);
    }
    return std::nullopt;
}

} // namespace brumo::mpeg
