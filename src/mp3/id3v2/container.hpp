#pragma once

// RIFF WAVE and AIFF files keep their ID3v2 tag in a chunk of its own ("ID3 " or "id3 ") instead
// of at the start of the file. Chunks: a four-character id, a 32-bit size (little-endian in
// RIFF, big-endian in IFF), the data, and a pad byte after data of odd length.

#include "mp3/id3v2/error.hpp"
#include "mp3/io/byte_source.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

namespace brumo::id3v2::detail {

enum class ContainerKind { None, RiffWave, Aiff };

struct Chunk {
    std::array<std::uint8_t, 4> id{};
    std::uint64_t offset = 0; // of the chunk header
    std::uint32_t size = 0;   // declared data size
    std::uint64_t data_offset() const { return offset + 8; }
};

struct Container {
    ContainerKind kind = ContainerKind::None;
    std::uint32_t form_size = 0; // the RIFF or FORM size field (bytes after its first 8)
    std::optional<Chunk> id3_chunk;
    // Where the walk over the chunks ended (after the last one, at most the end of the file):
    // a new chunk goes there. The size field is not trusted for it; streamed files leave it 0.
    std::uint64_t chunks_end = 0;
    bool little_endian() const { return kind == ContainerKind::RiffWave; }
};

// Looks at the first twelve bytes and, in a container, walks its top-level chunks.
std::expected<Container, Error> inspect_container(mp3::ByteSource& source);

} // namespace brumo::id3v2::detail
