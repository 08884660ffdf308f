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

std::expected<Tag, Error> read_tag(mp3::ByteSource& source, const ReadOptions& options) {
    auto container = inspect_container(source);
    if (!container) {
        return std::unexpected(container.error());
    }
    std::uint64_t offset = 0;
    std::uint64_t limit = source.size();
    if (container->kind != ContainerKind::None) {
        if (!container->id3_chunk) {
            return std::unexpected(no_tag());
        }
        offset = container->id3_chunk->data_offset();
        limit = std::min<std::uint64_t>(container->id3_chunk->size, source.size() - offset);
    }
    if (limit < header_size) {
        return std::unexpected(no_tag());
    }
    auto header_bytes = source.view(offset, header_size);
    if (!header_bytes) {
        return std::unexpected(io_error(header_bytes.error()));
    }
    auto header = parse_header(*header_bytes);
    if (!header) {
        return std::unexpected(header.error());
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
