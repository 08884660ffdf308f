/*
 * Renders a frame at the end of a buffer that may already hold others: it checks id and content,
 * reserves ten bytes, lets render_content append the body, then fills in the header. A failure
 * after the reservation cuts the buffer back to its old length.
 */
#include "mp3/id3v2/frame_writer.hpp"

#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_header.hpp"
#include "mp3/id3v2/frames/families.hpp"

#include <algorithm>

namespace brumo::id3v2::detail {

std::expected<void, Error> render_frame(const Frame& frame, std::vector<std::uint8_t>& out) {
    // Needed besides is_valid_frame_id, which lets three-character ids through.
    if (frame.id.size() != 4) {
        return std::unexpected(invalid_input("Frame ID must be 4 bytes long"));
    }
    if (!content_fits_id(frame.content, frame.id)) {
        return std::unexpected(invalid_input("Frame with ID " + frame.id + " and content type " +
                                             std::string(content_kind_name(frame.content)) +
                                             " can not be written as valid ID3"));
    }
    if (!is_valid_frame_id(frame.id)) {
        return std::unexpected(
            invalid_input("Frame ID " + frame.id + " is not made of A-Z and 0-9"));
    }
    // An offset, not an iterator, since appending the body can reallocate `out`.
    const std::size_t start = out.size();
    out.resize(start + 10); // the header, once the body's size is known
    if (auto body = render_content(frame.content, out); !body) {
        out.resize(start);
        return body;
    }
    const std::size_t size = out.size() - start - 10;
    // Four bytes of seven bits each hold at most 2^28 - 1.
    if (size > max_synchsafe32) {
        out.resize(start);
        return std::unexpected(invalid_input("Frame with ID " + frame.id + " is too large"));
    }
    // tag_alter_preservation is not copied, so its bit is written clear even when the frame has it
    // set.
    FrameFlags flags;
    flags.file_alter_preservation = frame.file_alter_preservation;
    flags.read_only = frame.read_only;
    std::vector<std::uint8_t> header;
    render_frame_header(header, frame.id, static_cast<std::uint32_t>(size), flags);
    std::copy(header.begin(), header.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
    return {};
}

} // namespace brumo::id3v2::detail
