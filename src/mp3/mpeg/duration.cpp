// The duration calculator: walks the file frame by frame from its start.

#include "mp3/mpeg/confirm.hpp"
#include "mp3/mpeg/cursor.hpp"
#include "mp3/mpeg/mpeg.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace brumo::mpeg {

namespace {

// Enough to see a tag header (APE: 32 bytes) or a Xing frame count (at most 4 + 2 + 32 + 12).
constexpr std::size_t lookahead = 64;
constexpr std::size_t first_chunk = 16 * 1024;
constexpr std::size_t chunk = 256 * 1024;

std::string at_offset(std::string_view what, std::uint64_t pos) {
    return std::string(what) + " at byte " + std::to_string(pos);
}

std::string header_error_text(HeaderError error, std::uint64_t pos) {
    switch (error) {
    case HeaderError::NoSync:
        return at_offset("no frame header", pos);
    case HeaderError::ReservedVersion:
        return at_offset("reserved MPEG version", pos);
    case HeaderError::ReservedLayer:
        return at_offset("reserved layer", pos);
    case HeaderError::BadBitrate:
        return at_offset("bit-rate index 15", pos);
    case HeaderError::FreeFormat:
        return at_offset("free-format frame", pos);
    case HeaderError::ReservedSampleRate:
        return at_offset("reserved sampling frequency", pos);
    }
    return at_offset("invalid frame header", pos);
}

std::string read_error_text(const std::error_code& ec) {
    return "read error: " + platform::system_error_text(ec);
}

// The samples counted per sampling frequency, so that the seconds come out of one division per
// frequency (a sum of 1152/44100 per frame would drift below whole seconds).
class SampleCount {
  public:
    void add(const FrameHeader& h) {
        samples_[static_cast<int>(h.version) * 3 + h.sample_rate_index] += h.samples_per_frame;
        rates_[static_cast<int>(h.version) * 3 + h.sample_rate_index] = h.sample_rate;
    }
    void remove(const FrameHeader& h) {
        samples_[static_cast<int>(h.version) * 3 + h.sample_rate_index] -= h.samples_per_frame;
    }
    double seconds() const {
        double total = 0;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            if (samples_[i] != 0) {
                total += static_cast<double>(samples_[i]) / rates_[i];
            }
        }
        return total;
    }

  private:
    std::array<std::uint64_t, 9> samples_{};
    std::array<std::uint32_t, 9> rates_{};
};

// Bytes left at the end that can only be the start of a frame header.
bool is_header_start(std::span<const std::uint8_t> rest) {
    return !rest.empty() && rest[0] == 0xFF && (rest.size() < 2 || (rest[1] & 0xE0) == 0xE0);
}

std::uint32_t little_endian32(std::span<const std::uint8_t> b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

// Where the tags at the end of the file begin (ID3v1, an APE tag known by its footer, an
// appended ID3v2 tag known by its "3DI" footer, in any nesting), or the size when there are
// none. Only asked when a walk has gone wrong near the end, so a normal walk never reads the
// tail twice.
std::expected<std::uint64_t, std::error_code> trailing_tags_start(detail::Cursor& cursor) {
    std::uint64_t end = cursor.size();
    for (int round = 0; round < 4; ++round) {
        std::uint64_t before = end;
        if (end >= 128) {
            auto id3v1 = cursor.at(end - 128, 3);
            if (!id3v1) {
                return std::unexpected(id3v1.error());
            }
            if (id3v1->size() == 3 && (*id3v1)[0] == 'T' && (*id3v1)[1] == 'A' &&
                (*id3v1)[2] == 'G') {
                end -= 128;
            }
        }
        if (end >= 32) {
            auto ape = cursor.at(end - 32, 32);
            if (!ape) {
                return std::unexpected(ape.error());
            }
            static constexpr std::uint8_t preamble[] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
            if (ape->size() == 32 && std::equal(preamble, preamble + 8, ape->begin())) {
                std::uint64_t size = little_endian32(ape->subspan(12, 4));
                std::uint32_t flags = little_endian32(ape->subspan(20, 4));
                std::uint64_t whole = size + ((flags & (1u << 31)) != 0 ? 32 : 0);
                if ((flags & (1u << 29)) == 0 && whole >= 32 && whole <= end) {
                    end -= whole;
                }
            }
        }
        if (end >= 20) {
            auto footer = cursor.at(end - 10, 10);
            if (!footer) {
                return std::unexpected(footer.error());
            }
            const auto& f = *footer;
            if (f.size() == 10 && f[0] == '3' && f[1] == 'D' && f[2] == 'I' && f[6] < 0x80 &&
                f[7] < 0x80 && f[8] < 0x80 && f[9] < 0x80) {
                std::uint64_t size = std::uint64_t{f[6]} << 21 | std::uint64_t{f[7]} << 14 |
                                     std::uint64_t{f[8]} << 7 | f[9];
                if (size + 20 <= end) {
                    end -= size + 20;
                }
            }
        }
        if (end == before) {
            break;
        }
    }
    return end;
}

// Whether an ID3v2 tag without a footer (so not found from the end) begins in (from, to) and
// ends exactly at `tags_start`: one appended after a cut inside the frame at `from`.
std::expected<bool, std::error_code> appended_id3v2_inside(detail::Cursor& cursor,
                                                           std::uint64_t from, std::uint64_t to,
                                                           std::uint64_t tags_start) {
    if (to <= from + 1) {
        return false;
    }
    auto view = cursor.at(from + 1, static_cast<std::size_t>(to - from - 1) + 10);
    if (!view) {
        return std::unexpected(view.error());
    }
    const auto& bytes = *view;
    for (std::size_t i = 0; i < bytes.size() && from + 1 + i < to; ++i) {
        if (bytes[i] == 'I') {
            std::uint64_t tag = tag_length_at(bytes.subspan(i));
            if (tag > 0 && from + 1 + i + tag == tags_start) {
                return true;
            }
        }
    }
    return false;
}

// The first valid frame header of the walk: reached by stepping over zeros and tags only, it is
// the first candidate of the frame-header reader too, and its answer when confirmed.
struct FirstSeen {
    std::optional<FirstFrame> frame;
    bool decided = false; // frame->confirmed is known
    std::uint64_t end() const { return frame->offset + frame->header.frame_length; }
    void decide(std::uint64_t file_size, std::span<const std::uint8_t> after) {
        frame->confirmed = detail::frame_is_confirmed(frame->header, end(), file_size, after);
        decided = true;
    }
};

// The walk of the duration calculator. When `first` is given, it receives the first valid frame
// header the walk meets, decided on when the walk gets to the bytes after it.
std::expected<Duration, std::string> walk_frames(mp3::ByteSource& source, FirstSeen* first) {
    detail::Cursor cursor(source, first_chunk, chunk);
    SampleCount count;
    Duration result;
    std::uint64_t pos = 0;
    std::optional<FrameHeader> last;
    std::uint64_t last_start = 0;
    auto finish = [&](bool cut_short) {
        result.seconds = count.seconds();
        result.last_frame_cut_short = cut_short;
        return result;
    };
    // The walk met something that is no frame header. When the frame before it ran into the
    // tags at the end of the file, that frame was cut short and a tag was put after the cut:
    // it is dropped, and the frames before it give the duration. Anything else is a failure.
    auto fail = [&](std::string text) -> std::expected<Duration, std::string> {
        if (last) {
            auto tags = trailing_tags_start(cursor);
            if (!tags) {
                return std::unexpected(read_error_text(tags.error()));
            }
            bool cut = last_start < *tags && *tags < pos;
            if (!cut) {
                auto appended = appended_id3v2_inside(cursor, last_start, pos, *tags);
                if (!appended) {
                    return std::unexpected(read_error_text(appended.error()));
                }
                cut = *appended;
            }
            if (cut) {
                count.remove(*last);
                --result.frames;
                return finish(true);
            }
        }
        return std::unexpected(std::move(text));
    };

    for (;;) {
        auto ahead = cursor.at(pos, lookahead);
        if (!ahead) {
            return std::unexpected(read_error_text(ahead.error()));
        }
        std::span<const std::uint8_t> bytes = *ahead;
        if (first != nullptr && first->frame && !first->decided && pos == first->end()) {
            first->decide(cursor.size(),
                          bytes.first(std::min(bytes.size(), detail::confirm_bytes)));
        }
        if (bytes.empty()) {
            return finish(false); // the file ends where a frame header would begin
        }
        if (bytes[0] == 0) {
            // Zero padding: skip it in whole views.
            for (;;) {
                auto run = cursor.at(pos, first_chunk);
                if (!run) {
                    return std::unexpected(read_error_text(run.error()));
                }
                if (run->empty()) {
                    break;
                }
                auto nonzero =
                    std::find_if(run->begin(), run->end(), [](std::uint8_t b) { return b != 0; });
                pos += static_cast<std::uint64_t>(nonzero - run->begin());
                if (nonzero != run->end()) {
                    break;
                }
            }
            continue;
        }
        if (std::uint64_t tag = tag_length_at(bytes); tag > 0) {
            if (pos + tag > cursor.size()) {
                // A tag that runs past the end closes the audio before it.
                return finish(false);
            }
            pos += tag;
            continue;
        }
        if (bytes.size() < 4) {
            if (is_header_start(bytes)) {
                return finish(true);
            }
            return fail(at_offset("no frame header", pos));
        }
        std::uint32_t bits = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                             std::uint32_t{bytes[2]} << 8 | bytes[3];
        auto header = decode_frame_header(bits);
        if (!header) {
            return fail(header_error_text(header.error(), pos));
        }
        if (first != nullptr && !first->frame) {
            first->frame = FirstFrame{header->bitrate_kbps, header->sample_rate, pos, *header};
        }
        if (header->layer == Layer::III) {
            auto frame = bytes.first(std::min<std::size_t>(bytes.size(), header->frame_length));
            // A count of 0 is a broken header (mutagen's bad-xing sample): the frames are
            // counted instead, which gives about 0 for a file that really holds no audio.
            if (auto xing = parse_xing(frame, *header); xing && xing->frames && *xing->frames > 0) {
                result.frames = *xing->frames;
                result.from_xing = true;
                result.seconds = static_cast<double>(*xing->frames) * header->samples_per_frame /
                                 header->sample_rate;
                return result;
            }
        }
        if (pos + header->frame_length > cursor.size()) {
            // The last frame is cut short (a truncated download or copy): the whole frames
            // before it still give the duration.
            return finish(true);
        }
        count.add(*header);
        ++result.frames;
        last = *header;
        last_start = pos;
        pos += header->frame_length;
    }
}

} // namespace

std::expected<Duration, std::string> measure_duration(mp3::ByteSource& source) {
    return walk_frames(source, nullptr);
}

AudioInfo read_audio_info(mp3::ByteSource& source) {
    FirstSeen first;
    AudioInfo info;
    info.duration = walk_frames(source, &first);
    if (first.frame && !first.decided) {
        // The walk stopped inside the first frame (a Xing/Info count, a frame cut short):
        // the bytes after it are still in the source's window, if there are any.
        std::span<const std::uint8_t> after;
        bool readable = true;
        if (first.end() < source.size()) {
            auto got = source.view(first.end(), detail::confirm_bytes);
            readable = got.has_value();
            if (got) {
                after = *got;
            }
        }
        if (readable) {
            first.decide(source.size(), after);
        }
    }
    if (first.frame && first.decided && first.frame->confirmed) {
        info.first_frame = *first.frame;
    } else {
        // Junk, a broken header or a frame that nothing confirms came first: only the
        // byte-by-byte search can tell.
        info.first_frame = read_first_frame(source);
    }
    return info;
}

std::expected<double, std::string> compute_duration(mp3::ByteSource& source) {
    auto duration = measure_duration(source);
    if (!duration) {
        return std::unexpected(duration.error());
    }
    return duration->seconds;
}

} // namespace brumo::mpeg
