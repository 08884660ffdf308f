#include "mp3/id3v2/frame_reader.hpp"

#include "mp3/id3v2/compression.hpp"
#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_ids.hpp"
#include "mp3/id3v2/frame_order.hpp"
#include "mp3/id3v2/frames/families.hpp"
#include "mp3/id3v2/unsynchronisation.hpp"

#include <algorithm>

namespace brumo::id3v2::detail {

namespace {

struct LocatedFrame {
    FrameHeader header;
    std::uint64_t body_offset = 0; // in the tag body
};

// The start of a picture body that holds its MIME type, type and description in all but odd
// cases; longer heads are read whole.
constexpr std::size_t picture_head_guess = 4096;

std::expected<PictureContent, Error> picture_from_head(PictureHead&& head) {
    return PictureContent{
        head.encoding,
        Picture{std::move(head.mime_type), head.picture_type, std::move(head.description), {}}};
}

// A picture whose body is stored as it is: the head from a short view, the data (when wanted)
// copied once, straight from the source.
std::expected<Content, Error> read_plain_picture(TagBody& body, const LocatedFrame& frame,
                                                 std::uint8_t major, bool with_data) {
    std::uint32_t size = frame.header.size;
    std::size_t guess = std::min<std::size_t>(size, picture_head_guess);
    auto start = body.view(frame.body_offset, guess);
    if (!start) {
        return std::unexpected(start.error());
    }
    auto head = decode_picture_head(*start, major);
    if (!head && guess < size) {
        auto whole = body.view(frame.body_offset, size);
        if (!whole) {
            return std::unexpected(whole.error());
        }
        head = decode_picture_head(*whole, major);
    }
    if (!head) {
        return std::unexpected(head.error());
    }
    std::size_t data_offset = head->data_offset;
    auto picture = picture_from_head(std::move(*head));
    if (with_data) {
        picture->picture.data.resize(size - data_offset);
        if (auto copied = body.copy(frame.body_offset + data_offset, picture->picture.data);
            !copied) {
            return std::unexpected(copied.error());
        }
    }
    return Content{std::move(*picture)};
}

std::expected<Content, Error> decode_body(std::string_view id, Bytes bytes, std::uint8_t major,
                                          bool with_picture_data) {
    if (family_of(id) == Family::Picture && !with_picture_data) {
        auto head = decode_picture_head(bytes, major);
        if (!head) {
            return std::unexpected(head.error());
        }
        auto picture = picture_from_head(std::move(*head));
        return Content{std::move(*picture)};
    }
    return decode_content(id, bytes, major);
}

// One frame; nullopt for an empty frame, which holds nothing to keep. What a compressed frame
// inflates to is taken from `inflate_budget`, which the frames of one tag share.
std::expected<std::optional<Frame>, Error> read_frame(TagBody& body, const LocatedFrame& located,
                                                      const TagHeader& tag,
                                                      const ReadOptions& options,
                                                      std::size_t& inflate_budget) {
    const FrameHeader& h = located.header;
    const FrameFlags& flags = h.flags;
    if (flags.encryption) {
        return std::unexpected(unsupported("encryption is not supported"));
    }
    if (flags.grouping) {
        return std::unexpected(unsupported("grouping identity is not supported"));
    }
    if (h.size == 0) {
        return std::nullopt;
    }
    Frame frame;
    frame.id = tag.major == 2 ? v23_id_for_v22(h.id) : h.id;
    frame.tag_alter_preservation = flags.tag_alter_preservation;
    frame.file_alter_preservation = flags.file_alter_preservation;
    frame.read_only = flags.read_only;

    // In version 2.4 the tag header's flag says that every frame is unsynchronised.
    bool unsynchronised = tag.major == 4 && (flags.unsynchronisation || tag.unsynchronisation());
    if (!flags.compression && !unsynchronised && !flags.data_length_indicator) {
        if (family_of(frame.id) == Family::Picture) {
            auto content = read_plain_picture(body, located, tag.major, options.picture_data);
            if (!content) {
                return std::unexpected(content.error());
            }
            frame.content = std::move(*content);
            return frame;
        }
        auto bytes = body.view(located.body_offset, h.size);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        auto content = decode_content(frame.id, *bytes, tag.major);
        if (!content) {
            return std::unexpected(content.error());
        }
        frame.content = std::move(*content);
        return frame;
    }

    auto raw = body.view(located.body_offset, h.size);
    if (!raw) {
        return std::unexpected(raw.error());
    }
    FieldReader r(*raw);
    std::size_t size_hint = 0;
    if (tag.major == 3 && flags.compression) {
        // ID3v2.3 section 3.3.1: the decompressed size, four bytes, before the data.
        auto size = r.bytes(4);
        if (!size) {
            return std::unexpected(size.error());
        }
        size_hint = be_uint(*size);
    } else if (tag.major == 4 && flags.data_length_indicator) {
        // ID3v2.4 section 4.1.2: the size after all decoding, synchsafe, before the data.
        auto size = r.bytes(4);
        if (!size) {
            return std::unexpected(size.error());
        }
        size_hint = synchsafe_uint(*size);
    }
    Bytes data = r.rest();
    std::vector<std::uint8_t> synchronised;
    if (unsynchronised) {
        synchronised = remove_unsynchronisation(data);
        data = synchronised;
    }
    std::vector<std::uint8_t> decompressed;
    if (flags.compression) {
        auto inflated = decompress_frame(data, size_hint, inflate_budget);
        if (!inflated) {
            return std::unexpected(inflated.error());
        }
        decompressed = std::move(*inflated);
        inflate_budget -= decompressed.size();
        data = decompressed;
    }
    if (data.empty()) {
        return std::nullopt; // as empty as a frame of size 0
    }
    auto content = decode_body(frame.id, data, tag.major, options.picture_data);
    if (!content) {
        return std::unexpected(content.error());
    }
    frame.content = std::move(*content);
    return frame;
}

// How a walk ended: at the end of the body or at padding that is zeros to the end (Clean); at
// bytes that are no frame header (Junk), among them what follows a tag in a file (AfterTag); at
// padding with something else after it (JunkAfterPadding); at a frame that claims more than the
// body holds (Overrun).
enum class WalkEnd { Clean, Junk, AfterTag, JunkAfterPadding, Overrun };

// An MPEG frame sync, or the start of another ID3v2 or of an APE tag. `bytes` holds a frame
// header's worth (six bytes at least).
bool follows_a_tag(std::span<const std::uint8_t> bytes) {
    auto starts_with = [&](std::string_view text) {
        return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
    };
    return (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) || starts_with("ID3") ||
           starts_with("APETAGEX");
}

// A version 2.4 size whose bytes read as a different number when taken as a plain one: then
// which reading holds is in doubt.
bool size_in_doubt(std::span<const std::uint8_t> header, std::uint8_t major) {
    if (major != 4) {
        return false;
    }
    auto size = header.subspan(4, 4);
    return is_synchsafe(size) && synchsafe_uint(size) != be_uint(size);
}

// One walk over the frames with one reading of the size fields, decoding as it goes. After the
// first frame that fails to decode, the walk goes on over the headers only, so that how it ends
// is known.
struct Pass {
    WalkEnd end = WalkEnd::Clean;
    std::optional<Error> error;
    FrameCollector frames;
    bool has_pictures = false;
};

std::expected<Pass, Error> run_pass(TagBody& body, std::uint64_t start, const TagHeader& tag,
                                    const ReadOptions& options, SizeForm form) {
    Pass pass;
    const std::size_t header_size = frame_header_size(tag.major);
    const std::size_t id_size = tag.major == 2 ? 3 : 4;
    std::size_t inflate_budget = max_decompressed_size;
    bool sizes_in_doubt = false;
    // Where the frames stop: the end of the body, or padding. While the size reading is in doubt,
    // padding must be zeros to the end, since a misread size lands inside a frame, where a zero
    // byte is nothing rare; anything else there is junk and lets the other reading be tried.
    // A read for a save wants zeros to the end in any case.
    auto stop_at = [&](std::uint64_t pos, WalkEnd unless_zeros) -> std::expected<Pass, Error> {
        if (sizes_in_doubt || options.whole_region) {
            auto zeros = body.zeros_from(pos);
            if (!zeros) {
                return std::unexpected(zeros.error());
            }
            if (!*zeros) {
                pass.end = unless_zeros;
            }
        }
        return std::move(pass);
    };
    std::uint64_t pos = start;
    while (body.size() - pos >= header_size) {
        auto bytes = body.view(pos, header_size);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        if ((*bytes)[0] == 0) {
            return stop_at(pos, WalkEnd::JunkAfterPadding);
        }
        if (!is_valid_frame_id(bytes->first(id_size))) {
            pass.end = follows_a_tag(*bytes) ? WalkEnd::AfterTag : WalkEnd::Junk;
            return pass;
        }
        sizes_in_doubt = sizes_in_doubt || size_in_doubt(*bytes, tag.major);
        LocatedFrame located{parse_frame_header(*bytes, tag.major, form), pos + header_size};
        if (located.header.size > body.size() - located.body_offset) {
            pass.end = WalkEnd::Overrun;
            return pass;
        }
        pos = located.body_offset + located.header.size;
        if (pass.error) {
            continue;
        }
        auto frame = read_frame(body, located, tag, options, inflate_budget);
        if (!frame) {
            pass.error = std::move(frame.error());
        } else if (*frame) {
            pass.has_pictures =
                pass.has_pictures || std::holds_alternative<PictureContent>((*frame)->content);
            pass.frames.add(std::move(**frame));
        }
    }
    return stop_at(pos, WalkEnd::Junk);
}

} // namespace

std::expected<ReadResult, Error> read_frames(TagBody& body, std::uint64_t start,
                                             const TagHeader& header, const ReadOptions& options) {
    auto pass = run_pass(body, start, header, options, SizeForm::Synchsafe);
    if (!pass) {
        return std::unexpected(pass.error());
    }
    if (header.major == 4 && pass->end != WalkEnd::Clean) {
        // Frame sizes that do not chain up as synchsafe numbers may have been written as plain
        // ones (a known player bug); take that reading when it chains up cleanly.
        auto plain = run_pass(body, start, header, options, SizeForm::Plain);
        if (!plain) {
            return std::unexpected(plain.error());
        }
        if (plain->end == WalkEnd::Clean) {
            // For a save, a tag whose declared size is too large must be ruled out too: read
            // right, it stops at its padding or at the audio (or tag) after it, where this
            // reading stopped, and the plain reading would take those bytes into a frame.
            if (options.whole_region &&
                (pass->end == WalkEnd::JunkAfterPadding || pass->end == WalkEnd::AfterTag)) {
                return std::unexpected(parsing("frame sizes are ambiguous"));
            }
            pass = std::move(plain);
        }
    }
    if (pass->end == WalkEnd::Overrun) {
        return std::unexpected(insufficient_data());
    }
    if (pass->error) {
        return std::unexpected(std::move(*pass->error));
    }
    if (options.whole_region && pass->end != WalkEnd::Clean) {
        return std::unexpected(not_frames_or_padding());
    }
    return ReadResult{std::move(pass->frames).take(), pass->has_pictures};
}

} // namespace brumo::id3v2::detail
