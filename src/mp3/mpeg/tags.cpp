// Tags that stand where a frame header could: ID3v2 (id3.org, ID3v2.4.0 structure, section 3.1
// header and 3.4 footer), ID3v1 ("TAG" and 125 bytes) and APEv2 (header/footer of 32 bytes:
// "APETAGEX", version, tag size without the header, item count, flags, 8 reserved bytes; all
// little-endian; flag bit 29 marks the header).

#include "mp3/mpeg/mpeg.hpp"

namespace brumo::mpeg {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view text) {
    if (bytes.size() < text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(text[i])) {
            return false;
        }
    }
    return true;
}

std::uint32_t little_endian32(std::span<const std::uint8_t> b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

} // namespace

std::uint64_t tag_length_at(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3) {
        return 0;
    }
    if (bytes[0] == 'I' && starts_with(bytes, "ID3")) {
        // "ID3", major and revision (never 0xFF), flags, a 28-bit synchsafe size.
        if (bytes.size() < 10 || bytes[3] == 0xFF || bytes[4] == 0xFF) {
            return 0;
        }
        std::uint64_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if (bytes[i] >= 0x80) {
                return 0;
            }
            size = size << 7 | bytes[i];
        }
        bool footer = bytes[3] == 4 && (bytes[5] & 0x10) != 0;
        return 10 + size + (footer ? 10 : 0);
    }
    if (bytes[0] == 'T' && starts_with(bytes, "TAG")) {
        return 128;
    }
    if (bytes[0] == 'A' && starts_with(bytes, "APETAGEX")) {
        if (bytes.size() < 32) {
            return 0;
        }
        std::uint32_t size = little_endian32(bytes.subspan(12, 4));
        std::uint32_t flags = little_endian32(bytes.subspan(20, 4));
        bool is_header = (flags & (1u << 29)) != 0;
        // A header is followed by the items and the footer, which the size counts; a footer met
        // on its own closes a tag without items.
        return is_header ? 32 + std::uint64_t{size} : 32;
    }
    return 0;
}

} // namespace brumo::mpeg
