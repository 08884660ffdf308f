#include "mp3/id3v2/reader.hpp"

#include "mp3/id3v2/container.hpp"
#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/frame_reader.hpp"
#include "mp3/id3v2/header.hpp"
#include "mp3/id3v2/tag_body.hpp"
#include "mp3/id3v2/unsynchronisation.hpp"

#include <algorithm>

namespace brumo::id3v2 {

using namespace detail;

namespace {

// An error unless [offset, offset + size) of the source is all zeros.
std::expected<void, Error> expect_zeros(mp3::ByteSource& source, std::uint64_t offset,
                                        std::uint64_t size) {
    auto zeros = TagBody(source, offset, size).zeros_from(0);
    if (!zeros) {
        return std::unexpected(zeros.error());
    }
    if (!*zeros) {
        return std::unexpected(not_frames_or_padding());
    }
    return {};
}

// For a save of a container: the writer replaces the whole ID3 chunk and its pad byte, so the
// chunk must lie inside the file. The pad byte is the container's padding whatever it holds,
// unless the four bytes from it read as a chunk id (printable ASCII): then the writer of the
// file left the pad byte out, and the next chunk would lose its first byte.
std::expected<void, Error> check_chunk(mp3::ByteSource& source, const Chunk& chunk) {
    const std::uint64_t end = chunk.data_offset() + chunk.size;
    if (end > source.size()) {
        return std::unexpected(parsing("ID3 chunk runs past the end of the file"));
    }
    if ((chunk.size & 1) == 0) {
        return {};
    }
    auto next = source.view(end, 4);
    if (!next) {
        return std::unexpected(io_error(next.error()));
    }
    const auto is_id_char = [](std::uint8_t b) { return b >= 0x20 && b <= 0x7E; };
    if (next->size() == 4 && (*next)[0] != 0 &&
        std::all_of(next->begin(), next->end(), is_id_char)) {
        return std::unexpected(
            parsing("ID3 chunk of odd size has no pad byte before the next chunk"));
    }
    return {};
}

} // namespace

std::expected<Tag, Error> read_tag(mp3::ByteSource& source, const ReadOptions& options) {
    auto container = inspect_container(source);
    if (!container) {
        return std::unexpected(container.error());
    }
    const bool in_chunk = container->kind != ContainerKind::None;
    std::uint64_t offset = 0;
    std::uint64_t limit = source.size();
    if (in_chunk) {
        if (!container->id3_chunk) {
            return std::unexpected(no_tag());
        }
        offset = container->id3_chunk->data_offset();
        limit = std::min<std::uint64_t>(container->id3_chunk->size, source.size() - offset);
        if (options.whole_region) {
            if (auto chunk = check_chunk(source, *container->id3_chunk); !chunk) {
                return std::unexpected(chunk.error());
            }
        }
    }
    // A chunk that holds no tag is replaced whole by a save: it may hold nothing but zeros.
    auto no_tag_here = [&]() -> std::expected<Tag, Error> {
        if (options.whole_region && in_chunk) {
            if (auto zeros = expect_zeros(source, offset, limit); !zeros) {
                return std::unexpected(zeros.error());
            }
        }
        return std::unexpected(no_tag());
    };
    if (limit < header_size) {
        return no_tag_here();
    }
    auto header_bytes = source.view(offset, header_size);
    if (!header_bytes) {
        return std::unexpected(io_error(header_bytes.error()));
    }
    auto header = parse_header(*header_bytes);
    if (!header) {
        if (header.error().kind == ErrorKind::NoTag) {
            return no_tag_here();
        }
        return std::unexpected(header.error());
    }
    if (options.whole_region) {
        // The size field is all that says where the audio begins; a region the reader would
        // clip to the file is a size that cannot be right.
        if (header->total_size() > limit) {
            return std::unexpected(parsing(in_chunk ? "tag size runs past the end of its chunk"
                                                    : "tag size runs past the end of the file"));
        }
        if (header->footer()) {
            auto footer = source.view(offset + header_size + header->size, 3);
            if (!footer) {
                return std::unexpected(io_error(footer.error()));
            }
            if (footer->size() != 3 || !std::equal(footer->begin(), footer->end(), "3DI")) {
                return std::unexpected(parsing("tag footer is missing"));
            }
        }
        if (in_chunk) {
            const std::uint64_t tag_end = header->total_size();
            if (auto zeros = expect_zeros(source, offset + tag_end, limit - tag_end); !zeros) {
                return std::unexpected(zeros.error());
            }
        }
    }
    const std::uint64_t body_size = std::min<std::uint64_t>(header->size, limit - header_size);
    std::optional<TagBody> body;
    if (header->unsynchronisation() && header->major < 4) {
        // Versions 2.2 and 2.3 unsynchronise the whole tag after the header; the frame sizes
        // count the bytes as they were before.
        TagBody stored(source, offset + header_size, body_size);
        auto bytes = stored.view(0, static_cast<std::size_t>(body_size));
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        body.emplace(remove_unsynchronisation(*bytes));
    } else {
        body.emplace(source, offset + header_size, body_size);
    }
    std::uint64_t start = 0;
    if (header->extended_header()) {
        auto first =
            body->view(0, static_cast<std::size_t>(std::min<std::uint64_t>(body->size(), 4)));
        if (!first) {
            return std::unexpected(first.error());
        }
        auto length = extended_header_length(*first, body->size(), header->major);
        if (!length) {
            return std::unexpected(length.error());
        }
        start = *length;
    }
    auto frames = read_frames(*body, start, *header, options);
    if (!frames) {
        return std::unexpected(frames.error());
    }
    Tag tag(header->major);
    tag.frames() = std::move(frames->frames);
    tag.set_picture_data_omitted(!options.picture_data && frames->has_pictures);
    return tag;
}

std::expected<Tag, Error> read_tag_from_path(const std::filesystem::path& path,
                                             const ReadOptions& options) {
    auto source = mp3::FileSource::open(path);
    if (!source) {
        return std::unexpected(io_error(source.error()));
    }
    return read_tag(*source, options);
}

} // namespace brumo::id3v2
