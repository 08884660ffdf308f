/*
 * Turns the stored header bytes of versions 2.2, 2.3 and 2.4 into one FrameHeader, and writes
 * headers in the 2.4 layout only. Parsing does not check the id, so callers run is_valid_frame_id
 * on the same bytes themselves. Nothing is kept between calls.
 */
#include "mp3/id3v2/frame_header.hpp"

#include "mp3/id3v2/fields.hpp"

namespace brumo::id3v2::detail {

namespace {

bool is_id_char(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

FrameFlags decode_flags(std::uint8_t status, std::uint8_t format, std::uint8_t major) {
    FrameFlags f;
    if (major == 3) {
        // %abc00000 %ijk00000
        f.tag_alter_preservation = status & 0x80;
        f.file_alter_preservation = status & 0x40;
        f.read_only = status & 0x20;
        f.compression = format & 0x80;
        f.encryption = format & 0x40;
        f.grouping = format & 0x20;
    } else if (major == 4) {
        // %0abc0000 %0h00kmnp
        f.tag_alter_preservation = status & 0x40;
        f.file_alter_preservation = status & 0x20;
        f.read_only = status & 0x10;
        f.grouping = format & 0x40;
        f.compression = format & 0x08;
        f.encryption = format & 0x04;
        f.unsynchronisation = format & 0x02;
        f.data_length_indicator = format & 0x01;
    }
    return f;
}

} // namespace

bool is_valid_frame_id(std::span<const std::uint8_t> id) {
    // Three-character ids pass too, so code that needs four, such as render_frame, has to check
    // the length itself.
    if (id.size() != 3 && id.size() != 4) {
        return false;
    }
    for (std::uint8_t c : id) {
        if (!is_id_char(c)) {
            return false;
        }
    }
    return true;
}

bool is_valid_frame_id(std::string_view id) {
    return is_valid_frame_id(
        std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()));
}

FrameHeader parse_frame_header(std::span<const std::uint8_t> bytes, std::uint8_t major,
                               SizeForm form) {
    FrameHeader h;
    if (major == 2) {
        h.id.assign(bytes.begin(), bytes.begin() + 3);
        h.size = be_uint(bytes.subspan(3, 3));
        // Returns before the flag bytes are touched, since a version 2.2 header is only six bytes
        // long.
        return h;
    }
    h.id.assign(bytes.begin(), bytes.begin() + 4);
    auto size = bytes.subspan(4, 4);
    // Bytes 00 00 02 01 give 2 * 128 + 1 = 257 as synchsafe and 513 as plain.
    h.size = major == 4 && form == SizeForm::Synchsafe && is_synchsafe(size) ? synchsafe_uint(size)
                                                                             : be_uint(size);
    h.flags = decode_flags(bytes[8], bytes[9], major);
    return h;
}

void render_frame_header(std::vector<std::uint8_t>& out, std::string_view id, std::uint32_t size,
                         const FrameFlags& flags) {
    out.insert(out.end(), id.begin(), id.end());
    put_synchsafe32(out, size);
    std::uint8_t status = (flags.tag_alter_preservation ? 0x40 : 0) |
                          (flags.file_alter_preservation ? 0x20 : 0) | (flags.read_only ? 0x10 : 0);
    out.push_back(status);
    // No format flags are set, so the body that follows must be stored plain.
    out.push_back(0);
}

} // namespace brumo::id3v2::detail
