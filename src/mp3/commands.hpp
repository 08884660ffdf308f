#pragma once

// The eight command bodies' work on MP3 files (log_to_file lives in the router). Every body
// takes its arguments by value, returns a fresh value, and reports a failure as the plain text
// the page shows; none throws.

#include "mp3/metadata.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace brumo::mp3 {

using CommandError = std::string;

// One record per MP3 file under `dir_path` (the folder itself, or a single file), in walk
// order; a file whose path is not valid UTF-8 is left out (and counted in the log). Fails with
// "The directory does not exist: <dir_path>", or with "The directory could not be scanned: " and
// the system's text when the process is out of file handles or memory.
std::expected<std::vector<Mp3Metadata>, CommandError> get_mp3_metadata(std::string dir_path);

// The first attached picture of the file's tag as "data:<mime>;base64,<bytes>", or nullopt
// when there is none or the file or tag cannot be read. Never fails.
std::expected<std::optional<std::string>, CommandError> get_mp3_artwork(std::string path);

// The whole file in Base64 (RFC 4648, padded). Fails with "ファイル読み込み失敗: <system text>".
std::expected<std::string, CommandError> read_audio_file(std::string path);

// Writes title, artist, album and year of `metadata` (those present) as TIT2, TPE1, TALB and
// TYER into the tag of the file at `path` (metadata.path is ignored), as ID3v2.4. Fails with
// the tag reader's or writer's failure text; a file whose tag cannot be read is not touched.
std::expected<void, CommandError> update_mp3_metadata(std::string path, Mp3Metadata metadata);

// Splits the file name by `rule`, moves the file into the artist folder beside it, renames it
// to the song part and writes TPE1 and TIT2. Returns the new path (the parent of `path` as
// received, then the artist and the new name).
std::expected<std::string, CommandError> organize_mp3(std::string path, std::string rule);

// Removes the file (also a read-only one; never a folder).
std::expected<void, CommandError> delete_mp3(std::string path);

// Renames the file within its folder to `new_name` (".mp3" added unless it ends so in any
// letter case). Returns the new path. Never replaces an existing file.
std::expected<std::string, CommandError> rename_mp3_file(std::string path, std::string new_name);

} // namespace brumo::mp3
