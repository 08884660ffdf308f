#pragma once

// The ID3v2 tag writer: always version 2.4, never a half-written file.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/tag.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

namespace brumo::id3v2 {

// The tag as ID3v2.4 bytes: ten-byte header, frames in list order, no padding, no
// unsynchronisation; frames marked for discarding on tag alteration are left out.
std::expected<std::vector<std::uint8_t>, Error> render_tag(const Tag& tag);

// Replaces the tag region of an existing file (at its start, or the ID3 chunk of a RIFF WAVE or
// AIFF file) by render_tag(tag). The file is rewritten in place only when the new tag exactly
// fills the old region; otherwise a complete new file is written beside it and renamed over it.
// On any failure the file is left as it was.
std::expected<void, Error> write_tag(const std::filesystem::path& path, const Tag& tag);

} // namespace brumo::id3v2
