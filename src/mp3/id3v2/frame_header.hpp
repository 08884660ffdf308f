#pragma once

// The frame header: version 2.2 (ID3v2.2 section 3.2: three-character id, 24-bit size, no
// flags), version 2.3 (ID3v2.3 section 3.3: four-character id, 32-bit size, two flag bytes) and
// version 2.4 (ID3v2.4 section 4.1: as 2.3 but a synchsafe size and the flags rearranged).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::id3v2::detail {

struct FrameFlags {
    bool tag_alter_preservation = false;
    bool file_alter_preservation = false;
    bool read_only = false;
    bool grouping = false;
    bool compression = false;
    bool encryption = false;
    bool unsynchronisation = false;     // version 2.4 only
    bool data_length_indicator = false; // version 2.4 only
};

struct FrameHeader {
    std::string id;         // three or four characters, as stored
    std::uint32_t size = 0; // body bytes as stored, after the header
    FrameFlags flags;
};

// How a version 2.4 frame size is read. The standard says synchsafe; a popular player wrote
// plain 32-bit sizes into version 2.4 tags, so the reader may have to read them so.
enum class SizeForm { Plain, Synchsafe };

inline std::size_t frame_header_size(std::uint8_t major) {
    return major == 2 ? 6 : 10;
}

// Three (version 2.2) or four characters, each "A"-"Z" or "0"-"9".
bool is_valid_frame_id(std::span<const std::uint8_t> id);
bool is_valid_frame_id(std::string_view id);

// `bytes` holds frame_header_size(major) bytes. Synchsafe sizes with a byte above $7F (which
// the form cannot have) are read as plain.
FrameHeader parse_frame_header(std::span<const std::uint8_t> bytes, std::uint8_t major,
                               SizeForm form);

// A version 2.4 header: id (four characters), synchsafe size below 2^28, status flags only.
void render_frame_header(std::vector<std::uint8_t>& out, std::string_view id, std::uint32_t size,
                         const FrameFlags& flags);

} // namespace brumo::id3v2::detail
