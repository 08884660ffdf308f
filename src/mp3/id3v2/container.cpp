/*
 * Recognises a RIFF WAVE or AIFF file by its first twelve bytes, then hops from chunk header to
 * chunk header until it meets an ID3 chunk or runs out of file. Chunk data is never read, only
 * skipped by its declared size, whose byte order follows from the kind set beforehand.
 */
#include "mp3/id3v2/container.hpp"

#include <algorithm>
#include <cstring>

namespace brumo::id3v2::detail {

namespace {

// Compares letter by letter, so mixed case such as "Id3 " matches too.
bool is_id3_chunk_id(std::span<const std::uint8_t> id) {
    return (id[0] == 'I' || id[0] == 'i') && (id[1] == 'D' || id[1] == 'd') && id[2] == '3' &&
           id[3] == ' ';
}

std::uint32_t size_field(std::span<const std::uint8_t> b, bool little_endian) {
    if (little_endian) {
        // The top byte is widened to unsigned before its shift; as a promoted int, a value of 0x80
        // or more would reach the sign bit.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    }
    return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

} // namespace

std::expected<Container, Error> inspect_container(mp3::ByteSource& source) {
    Container c;
    auto head = source.view(0, 12);
    if (!head) {
        return std::unexpected(io_error(head.error()));
    }
    // Too short for a container is not a failure: the kind stays None.
    if (head->size() < 12) {
        return c;
    }
    auto is = [&](std::size_t at, const char* text) {
        return std::memcmp(head->data() + at, text, 4) == 0;
    };
    if (is(0, "RIFF") && is(8, "WAVE")) {
        c.kind = ContainerKind::RiffWave;
    } else if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) {
        c.kind = ContainerKind::Aiff;
    } else {
        return c;
    }
    c.form_size = size_field(head->subspan(4, 4), c.little_endian());
    std::uint64_t pos = 12;
    const std::uint64_t end = source.size();
    while (pos + 8 <= end) {
        auto header = source.view(pos, 8);
        if (!header) {
            return std::unexpected(io_error(header.error()));
        }
        if (header->size() < 8) {
            break;
        }
        std::uint32_t size = size_field(header->subspan(4, 4), c.little_endian());
        if (is_id3_chunk_id(header->first(4))) {
            Chunk chunk;
            std::memcpy(chunk.id.data(), header->data(), 4);
            chunk.offset = pos;
            chunk.size = size;
            c.id3_chunk = chunk;
            // Stops at the first match with pos still on its header, so chunks_end then equals
            // that chunk's offset.
            break;
        }
        // Odd sizes skip a pad byte: size 5 at offset 12 leads to 12 + 8 + 5 + 1 = 26. The sum is
        // 64-bit, so a huge declared size cannot wrap around.
        pos += 8 + std::uint64_t{size} + (size & 1);
    }
    // A last chunk that declares more data than the file holds would otherwise put this past the
    // end.
    c.chunks_end = std::min(pos, end);
    return c;
}

} // namespace brumo::id3v2::detail
