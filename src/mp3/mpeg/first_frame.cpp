// The frame-header reader: the first valid frame header of a file, found byte by byte, with
// tags stepped over and a sync pattern in junk told from a real frame by what follows it.

#include "mp3/mpeg/confirm.hpp"
#include "mp3/mpeg/cursor.hpp"
#include "mp3/mpeg/mpeg.hpp"
#include "platform/platform.hpp"

#include <algorithm>

namespace brumo::mpeg {

namespace {

// Larger than the longest frame (2881 bytes: MPEG-2.5 Layer II, 160 kbit/s, 8 kHz) and the
// bytes after it, so that a view from a candidate holds both.
constexpr std::size_t chunk = 16 * 1024;
// The most that tag_length_at, parse_frame_header and the confirmation look at.
constexpr std::size_t lookahead = detail::confirm_bytes;

} // namespace

namespace detail {

bool frame_is_confirmed(const FrameHeader& candidate, std::uint64_t frame_end,
                        std::uint64_t file_size, std::span<const std::uint8_t> after) {
    if (frame_end >= file_size) {
        return frame_end == file_size;
    }
    if (tag_length_at(after) > 0) {
        return true;
    }
    auto next = parse_frame_header(after);
    return next && next->version == candidate.version && next->layer == candidate.layer &&
           next->sample_rate_index == candidate.sample_rate_index;
}

} // namespace detail

std::expected<FirstFrame, std::string> read_first_frame(mp3::ByteSource& source) {
    detail::Cursor cursor(source, chunk, 4 * chunk);
    std::optional<FirstFrame> first_valid; // the answer when no header is confirmed
    std::uint64_t pos = 0;
    for (;;) {
        auto got = cursor.at(pos, chunk);
        if (!got) {
            return std::unexpected("read error: " + platform::system_error_text(got.error()));
        }
        std::span<const std::uint8_t> bytes = *got;
        if (bytes.empty()) {
            if (first_valid) {
                return *first_valid;
            }
            return std::unexpected(std::string("no MPEG audio frame found"));
        }
        bool at_end = pos + bytes.size() >= cursor.size();
        std::size_t i = 0;
        bool jumped = false;
        // Near the end of the view, look again from there unless the file ends with it.
        for (; i < bytes.size() && (at_end || i + lookahead <= bytes.size()); ++i) {
            std::uint8_t b = bytes[i];
            if (b == 0xFF) {
                auto header = parse_frame_header(bytes.subspan(i));
                if (!header) {
                    continue;
                }
                std::size_t end = i + header->frame_length;
                if (!at_end && end + lookahead > bytes.size() && i > 0) {
                    // Look again from the candidate, so that its frame and what follows it
                    // are in one view.
                    pos += i;
                    jumped = true;
                    break;
                }
                std::span<const std::uint8_t> after;
                if (end < bytes.size()) {
                    after = bytes.subspan(end, std::min(lookahead, bytes.size() - end));
                }
                FirstFrame candidate;
                candidate.bitrate_kbps = header->bitrate_kbps;
                candidate.sample_rate = header->sample_rate;
                candidate.offset = pos + i;
                candidate.header = *header;
                if (detail::frame_is_confirmed(*header, pos + end, cursor.size(), after)) {
                    candidate.confirmed = true;
                    return candidate;
                }
                if (!first_valid) {
                    first_valid = candidate;
                }
            } else if (b == 'I' || b == 'T' || b == 'A') {
                if (std::uint64_t tag = tag_length_at(bytes.subspan(i)); tag > 0) {
                    pos += i + tag;
                    jumped = true;
                    break;
                }
            }
        }
        if (!jumped) {
            pos += std::max<std::size_t>(i, 1); // always forward, whatever the source does
        }
    }
}

} // namespace brumo::mpeg
