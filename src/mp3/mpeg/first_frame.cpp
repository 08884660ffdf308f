// The frame-header reader: the first valid frame header of a file, found byte by byte, with
// tags stepped over.

#include "mp3/mpeg/cursor.hpp"
#include "mp3/mpeg/mpeg.hpp"
#include "platform/platform.hpp"

#include <algorithm>

namespace brumo::mpeg {

namespace {

constexpr std::size_t chunk = 16 * 1024;
// The most that tag_length_at and parse_frame_header look at.
constexpr std::size_t lookahead = 32;

} // namespace

std::expected<FirstFrame, std::string> read_first_frame(mp3::ByteSource& source) {
    detail::Cursor cursor(source, chunk, 4 * chunk);
    std::uint64_t pos = 0;
    for (;;) {
        auto got = cursor.at(pos, chunk);
        if (!got) {
            return std::unexpected("read error: " + platform::system_error_text(got.error()));
        }
        std::span<const std::uint8_t> bytes = *got;
        if (bytes.empty()) {
            return std::unexpected(std::string("no MPEG audio frame found"));
        }
        bool at_end = pos + bytes.size() >= cursor.size();
        std::size_t i = 0;
        bool jumped = false;
        // Near the end of the view, look again from there unless the file ends with it.
        for (; i < bytes.size() && (at_end || i + lookahead <= bytes.size()); ++i) {
            std::uint8_t b = bytes[i];
            if (b == 0xFF) {
                if (auto header = parse_frame_header(bytes.subspan(i))) {
                    FirstFrame first;
                    first.bitrate_kbps = header->bitrate_kbps;
                    first.sample_rate = header->sample_rate;
                    first.offset = pos + i;
                    first.header = *header;
                    return first;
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
