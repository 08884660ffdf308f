/*
 * Checks and decodes the fixed tag header, writes it back, and measures the extended header that
 * may open the tag body. parse_header() supplies the version that extended_header_length() needs,
 * because the two versions with an extended header count its size differently. The length returned
 * is the offset in the body at which frames start.
 */
#include "mp3/id3v2/header.hpp"

#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_header.hpp"

#include <algorithm>
#include <string>

namespace brumo::id3v2::detail {

namespace {

bool starts_with_id3(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
}

} // namespace

std::expected<TagHeader, Error> parse_header(std::span<const std::uint8_t> bytes) {
    // Only this case yields the no-tag error. read_tag() treats it as an absent tag, while later
    // failures mean a tag that is present but cannot be decoded.
    if (bytes.size() < header_size || !starts_with_id3(bytes)) {
        return std::unexpected(no_tag());
    }
    TagHeader h;
    h.major = bytes[3];
    h.revision = bytes[4];
    h.flags = bytes[5];
    if (h.major < 2 || h.major > 4) {
        return std::unexpected(unsupported("Unsupported id3 tag version: v2." +
                                           std::to_string(h.major) + "." +
                                           std::to_string(h.revision)));
    }
    if (h.flags & 0x0F) {
        return std::unexpected(parsing("unknown tag header flags are set"));
    }
    if (h.compression()) {
        return std::unexpected(unsupported("id3v2.2 compression is not supported"));
    }
    // Each byte of a synchsafe integer carries seven bits with the top bit clear: 00 00 02 01 is 2
    // * 128 + 1 = 257.
    auto size = bytes.subspan(6, 4);
    if (!is_synchsafe(size)) {
        return std::unexpected(parsing("tag size is not a synchsafe integer"));
    }
    h.size = synchsafe_uint(size);
    return h;
}

std::vector<std::uint8_t> render_header(const TagHeader& header) {
    std::vector<std::uint8_t> out{'I', 'D', '3', header.major, header.revision, header.flags};
    put_synchsafe32(out, header.size);
    return out;
}

std::expected<std::size_t, Error> extended_header_length(std::span<const std::uint8_t> start,
                                                         std::uint64_t body_size,
                                                         std::uint8_t major) {
    auto body = start;
    if (body.size() < 4) {
        return std::unexpected(insufficient_data());
    }
    // Some taggers set the flag without writing an extended header: the first frame follows at
    // once. An extended header's size never reads as a frame id, so a frame id here wins.
    if (is_valid_frame_id(body.first(4))) {
        // Zero is a success: the frames start at the beginning of the body.
        return 0;
    }
    std::uint64_t length;
    if (major == 3) {
        // The size does not count its own four bytes (6 or 10 in practice).
        std::uint32_t size = be_uint(body.first(4));
        if (size < 6) {
            return std::unexpected(parsing("Extended header requires has a minimum size of 6"));
        }
        // A size of 6 gives 10. Widening before the addition keeps a size near 2^32 from wrapping
        // to a small length that would pass the check below.
        length = 4 + std::uint64_t{size};
    } else {
        // Here the size already includes its own four bytes, so nothing is added.
        length = synchsafe_uint(body.first(4));
        if (length < 6) {
            return std::unexpected(parsing("Extended header requires has a minimum size of 6"));
        }
    }
    // The limit is the whole body, not `start`, which may hold just the first four bytes.
    if (length > body_size) {
        return std::unexpected(insufficient_data());
    }
    return static_cast<std::size_t>(length);
}

} // namespace brumo::id3v2::detail
