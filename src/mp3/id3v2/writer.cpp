#include "mp3/id3v2/writer.hpp"

#include "mp3/id3v2/container.hpp"
#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_writer.hpp"
#include "mp3/id3v2/header.hpp"
#include "mp3/id3v2/reader.hpp"
#include "mp3/id3v2/tag_body.hpp"
#include "mp3/io/byte_source.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <cstring>

namespace brumo::id3v2 {

using namespace detail;

namespace {

constexpr std::size_t copy_block = 256 * 1024;

// What replaces what: the bytes [start, end) of the file give way to `bytes`; in a container
// the RIFF or FORM size field at offset 4 becomes `form_size`.
struct Plan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> form_size;
    bool little_endian = false;
    // The new tag inside `bytes`.
    std::size_t tag_at = 0;
    std::size_t tag_size = 0;
    // The room the old tag takes, for a rewrite in place: the tag with its padding and the zeros
    // after it (in a container, the ID3 chunk's data). Empty when there is no old tag.
    std::uint64_t room_offset = 0;
    std::uint64_t room = 0;
};

void put_size_field(std::uint8_t* at, std::uint32_t v, bool little_endian) {
    for (int i = 0; i < 4; ++i) {
        int shift = little_endian ? 8 * i : 24 - 8 * i;
        at[i] = static_cast<std::uint8_t>(v >> shift);
    }
}

// The end of the zero bytes that follow `from` (padding beyond the declared tag size).
std::expected<std::uint64_t, Error> skip_zeros(mp3::ByteSource& source, std::uint64_t from) {
    auto at = TagBody(source, from, source.size() - from).first_nonzero(0);
    if (!at) {
        return std::unexpected(at.error());
    }
    return from + *at;
}

std::expected<Plan, Error> plan_mp3(mp3::ByteSource& source, std::vector<std::uint8_t> tag) {
    Plan plan;
    auto head = source.view(0, header_size);
    if (!head) {
        return std::unexpected(io_error(head.error()));
    }
    // The header the save's read accepted, so that the region replaced is the one it checked.
    if (auto old = parse_header(*head)) {
        auto end = skip_zeros(source, std::min(old->total_size(), source.size()));
        if (!end) {
            return std::unexpected(end.error());
        }
        plan.end = *end;
        plan.room = plan.end;
    } else if (old.error().kind != ErrorKind::NoTag) {
        return std::unexpected(old.error());
    }
    plan.bytes = std::move(tag);
    plan.tag_size = plan.bytes.size();
    return plan;
}

std::expected<Plan, Error> plan_container(mp3::ByteSource& source, const Container& container,
                                          const std::vector<std::uint8_t>& tag) {
    Plan plan;
    plan.little_endian = container.little_endian();
    if (tag.size() > 0xFFFFFFFFu - 1) {
        return std::unexpected(invalid_input("the tag is too large for its container"));
    }
    std::array<std::uint8_t, 4> id{'I', 'D', '3', ' '};
    if (container.id3_chunk) {
        const Chunk& chunk = *container.id3_chunk;
        id = chunk.id;
        plan.start = chunk.offset;
        plan.end = std::min<std::uint64_t>(chunk.data_offset() + chunk.size + (chunk.size & 1),
                                           source.size());
        plan.room_offset = chunk.data_offset();
        plan.room = chunk.size;
    } else {
        // A new chunk at the end of the container's chunks, on an even offset.
        plan.start = plan.end = container.chunks_end;
        if (plan.start % 2 != 0) {
            plan.bytes.push_back(0);
        }
    }
    plan.bytes.insert(plan.bytes.end(), id.begin(), id.end());
    std::uint8_t size[4];
    put_size_field(size, static_cast<std::uint32_t>(tag.size()), plan.little_endian);
    plan.bytes.insert(plan.bytes.end(), size, size + 4);
    plan.tag_at = plan.bytes.size();
    plan.tag_size = tag.size();
    plan.bytes.insert(plan.bytes.end(), tag.begin(), tag.end());
    if (tag.size() % 2 != 0) {
        plan.bytes.push_back(0);
    }
    std::int64_t delta = static_cast<std::int64_t>(plan.bytes.size()) -
                         static_cast<std::int64_t>(plan.end - plan.start);
    std::int64_t form_size = std::int64_t{container.form_size} + delta;
    if (form_size < 4 || form_size > 0xFFFFFFFFll) {
        return std::unexpected(invalid_input("the tag does not fit the container's size field"));
    }
    plan.form_size = static_cast<std::uint32_t>(form_size);
    return plan;
}

// Copies [from, to) of the original into the replacement; `patch` rewrites a copied block in
// place (the container's size field).
template <typename Patch>
std::expected<void, std::error_code>
copy_range(const platform::File& file, platform::ReplacementFile& out, std::uint64_t from,
           std::uint64_t to, std::vector<std::uint8_t>& buffer, Patch&& patch) {
    std::uint64_t pos = from;
    while (pos < to) {
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - pos));
        auto got = file.read_at(pos, std::span(buffer.data(), want));
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            break; // the file is shorter than it was
        }
        patch(pos, std::span(buffer.data(), *got));
        if (auto w = out.write(std::span(buffer.data(), *got)); !w) {
            return w;
        }
        pos += *got;
    }
    return {};
}

std::expected<void, std::error_code> write_replacement(platform::ReplacementFile& out,
                                                       mp3::FileSource& source, const Plan& plan) {
    const platform::File& file = source.file();
    std::vector<std::uint8_t> buffer(copy_block);
    auto patch_form_size = [&plan](std::uint64_t pos, std::span<std::uint8_t> block) {
        if (!plan.form_size) {
            return;
        }
        std::uint8_t field[4];
        put_size_field(field, *plan.form_size, plan.little_endian);
        for (std::uint64_t i = 0; i < 4; ++i) {
            if (4 + i >= pos && 4 + i < pos + block.size()) {
                block[static_cast<std::size_t>(4 + i - pos)] = field[i];
            }
        }
    };
    if (auto r = copy_range(file, out, 0, plan.start, buffer, patch_form_size); !r) {
        return r;
    }
    if (auto r = out.write(plan.bytes); !r) {
        return r;
    }
    auto no_patch = [](std::uint64_t, std::span<std::uint8_t>) {};
    if (auto r = copy_range(file, out, plan.end, UINT64_MAX, buffer, no_patch); !r) {
        return r;
    }
    // Windows renames nothing over a file that is open, not even through this process's own
    // handle: the original is closed first.
    source.close();
    return out.commit();
}

bool fits_in_place(const Plan& plan) {
    return plan.room >= header_size && plan.tag_size <= plan.room &&
           plan.room - header_size <= max_synchsafe32;
}

// The new tag over the old one's room, padded with zeros to fill it (the padding counted in its
// size), so that nothing after it moves and the file keeps its length. One write, then a flush:
// the audio is never touched, but a crash during that write can leave the tag half old, half
// new.
std::expected<void, std::error_code> write_in_place(const platform::File& file, const Plan& plan) {
    const auto tag = std::span(plan.bytes).subspan(plan.tag_at, plan.tag_size);
    std::vector<std::uint8_t> bytes(tag.begin(), tag.end());
    bytes.resize(static_cast<std::size_t>(plan.room), 0);
    TagHeader header;
    header.size = static_cast<std::uint32_t>(plan.room - header_size);
    auto head = render_header(header);
    std::copy(head.begin(), head.end(), bytes.begin());
    if (auto w = file.write_at(plan.room_offset, bytes); !w) {
        return w;
    }
    return file.sync();
}

} // namespace

std::expected<std::vector<std::uint8_t>, Error> render_tag(const Tag& tag) {
    if (tag.picture_data_omitted()) {
        return std::unexpected(invalid_input("the tag was read without its picture data"));
    }
    std::vector<std::uint8_t> out(header_size);
    for (const Frame& frame : tag.frames()) {
        // ID3v2.4 section 4.1.1: such a frame is to be discarded when the tag is altered.
        if (frame.tag_alter_preservation) {
            continue;
        }
        if (auto r = render_frame(frame, out); !r) {
            return std::unexpected(r.error());
        }
    }
    const std::size_t size = out.size() - header_size;
    if (size > max_synchsafe32) {
        return std::unexpected(invalid_input("the tag is too large"));
    }
    TagHeader header;
    header.size = static_cast<std::uint32_t>(size);
    auto head = render_header(header);
    std::copy(head.begin(), head.end(), out.begin());
    return out;
}

std::expected<void, Error> write_tag(const std::filesystem::path& path, const Tag& tag) {
    auto rendered = render_tag(tag);
    if (!rendered) {
        return std::unexpected(rendered.error());
    }
    auto file = platform::File::open_read_write(path);
    if (!file) {
        return std::unexpected(io_error(file.error()));
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(io_error(size.error()));
    }
    // The writer inspects and copies through the one handle it opened for writing.
    mp3::FileSource source(std::move(*file), *size);
    // The old region is replaced whole: refuse when any byte of it is not understood.
    if (auto old = read_tag(source, {.picture_data = false, .whole_region = true});
        !old && old.error().kind != ErrorKind::NoTag) {
        return std::unexpected(old.error());
    }
    auto container = inspect_container(source);
    if (!container) {
        return std::unexpected(container.error());
    }
    auto plan = container->kind == ContainerKind::None
                    ? plan_mp3(source, std::move(*rendered))
                    : plan_container(source, *container, *rendered);
    if (!plan) {
        return std::unexpected(plan.error());
    }
    // A whole new file, renamed over the original once complete: an overwrite in place, even of
    // a region of the same length, can stop half-way and leave a broken tag.
    auto out = platform::ReplacementFile::create_beside(path);
    if (!out) {
        // The folder lets this user change the file but create none beside it: only a tag that
        // fits the old one's room may then be written, in place.
        if (platform::is_access_denied(out.error()) && fits_in_place(*plan)) {
            if (auto r = write_in_place(source.file(), *plan); !r) {
                return std::unexpected(io_error(r.error()));
            }
            return {};
        }
        return std::unexpected(io_error(out.error()));
    }
    if (auto r = write_replacement(*out, source, *plan); !r) {
        return std::unexpected(io_error(r.error()));
    }
    return {};
}

} // namespace brumo::id3v2
