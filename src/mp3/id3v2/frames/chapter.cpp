#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_header.hpp"
#include "mp3/id3v2/frames/families.hpp"

namespace brumo::id3v2::detail {

namespace {

// The fields before the embedded frames (ID3v2 Chapter Frame Addendum, sections 3.1 and 3.2):
// CHAP: <element id, terminated> <start time> <end time> <start offset> <end offset>
// CTOC: <element id, terminated> <flags> <entry count> <child element ids, terminated each>
std::optional<std::size_t> embedded_frames_offset(std::string_view id, Bytes body) {
    FieldReader r(body);
    if (!r.terminated(Encoding::Latin1)) {
        return std::nullopt;
    }
    if (id == "CHAP") {
        if (!r.bytes(16)) {
            return std::nullopt;
        }
    } else {
        auto flags = r.byte();
        auto count = r.byte();
        if (!flags || !count) {
            return std::nullopt;
        }
        for (int i = 0; i < *count; ++i) {
            if (!r.terminated(Encoding::Latin1)) {
                return std::nullopt;
            }
        }
    }
    return r.position();
}

} // namespace

std::vector<std::uint8_t> upgrade_chapter_body(std::string_view id, Bytes body) {
    std::vector<std::uint8_t> same(body.begin(), body.end());
    auto start = embedded_frames_offset(id, body);
    if (!start) {
        return same;
    }
    std::vector<std::uint8_t> out(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(*start));
    std::size_t pos = *start;
    while (body.size() - pos >= 10 && body[pos] != 0) {
        FrameHeader h = parse_frame_header(body.subspan(pos, 10), 3, SizeForm::Plain);
        if (!is_valid_frame_id(body.subspan(pos, 4)) || h.size > body.size() - pos - 10 ||
            h.size > max_synchsafe32 || h.flags.compression || h.flags.encryption ||
            h.flags.grouping) {
            return same; // not a plain list of frames: leave it as the file has it
        }
        render_frame_header(out, h.id, h.size, h.flags);
        auto sub = body.subspan(pos + 10, h.size);
        out.insert(out.end(), sub.begin(), sub.end());
        pos += 10 + h.size;
    }
    out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(pos), body.end());
    return out;
}

} // namespace brumo::id3v2::detail
