#pragma once

// The ID3v2 tag writer: always version 2.4; the audio stays byte for byte.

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

// Replaces the tag region of an existing file (at its start: the old tag with the zero bytes
// after it; or the ID3 chunk of a RIFF WAVE or AIFF file) by render_tag(tag). The file must be
// writable (else ErrorKind::Io), and every byte of the old region understood (ReadOptions::
// whole_region; else that read's failure), so that a save never drops what it cannot read. The
// new file is written complete beside the original, flushed and renamed over it with its
// permission bits, so on any failure the original is left byte for byte as it was and no
// temporary file remains. When the folder refuses the new file (access denied) and the new tag
// fits the old one's room, the tag is rewritten in place instead, padded to that room; otherwise
// the folder's error. A failure or a crash during that one write can leave the tag half old,
// half new; the file's length and everything after the room stay as they were.
std::expected<void, Error> write_tag(const std::filesystem::path& path, const Tag& tag);

} // namespace brumo::id3v2
