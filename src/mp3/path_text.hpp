#pragma once

// Path texts as the page sends them. The parts are taken the way the commands have always
// taken them (a trailing separator or "." component ignored, the parent a prefix of the text as
// received), so that what a command hands back starts with exactly what the page sent. The
// grammar is the system's (platform::PathStyle): on Windows "/" and "\" both separate and a
// drive ("D:/") or share ("//server/share/") root stays whole in the parent.

#include "platform/platform.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace brumo::mp3 {

// The last component when it is a plain name: none for "", a root ("/", "C:/", "C:",
// "//server/share"), "." or a path ending in "..".
std::optional<std::string_view>
path_file_name(std::string_view path, platform::PathStyle style = platform::native_path_style);

// Everything before the last component, trailing separators removed but the root kept whole
// ("" for a bare name, "/" for a name in the root, "C:/" for one at a drive's root); none for ""
// and a root.
std::optional<std::string_view>
path_parent(std::string_view path, platform::PathStyle style = platform::native_path_style);

// The part of `name` after its last ".", unless that "." is the first character; none when
// there is no such ".". "a.b.Mp3" -> "Mp3", ".mp3" -> none, "song." -> "".
std::optional<std::string_view> name_extension(std::string_view name);

// `name` without its last "." and what follows ("a.b.Mp3" -> "a.b"; ".mp3" stays ".mp3").
std::string_view name_stem(std::string_view name);

// True when `name` ends with ".mp3" in any letter case (the lower-case form of a non-ASCII
// character never ends in one of these four ASCII characters).
bool ends_with_mp3(std::string_view name);

// The path for a file-system call (UTF-8 text). A text with a NUL character cannot name a file
// (the system would stop reading the name there), so it is refused as an invalid name.
std::expected<std::filesystem::path, std::error_code> fs_path(std::string_view text);
// The same refusal for a path built by a join.
std::expected<std::filesystem::path, std::error_code> checked_path(std::filesystem::path p);

// The path of a file that a command is about to move, refused before anything on disk changes
// when the text cannot name a file (fs_path) or names a folder or anything else that is no
// regular file (platform::not_a_file_error). A missing file passes: the move reports it.
std::expected<std::filesystem::path, std::error_code> file_to_move(std::string_view text);

// Joins a path text and one more component the way the file-system calls see it.
std::filesystem::path fs_join(std::string_view parent, std::string_view name);

// True when a metadata query that follows links succeeds.
bool path_exists(const std::filesystem::path& p);

// Moves a file and never replaces what is at `to`, also when it appeared after the caller's
// own existence test.
std::expected<void, std::error_code> move_without_replacing(const std::filesystem::path& from,
                                                            const std::filesystem::path& to);

namespace testing {
// Test hook: runs with the target right before move_without_replacing moves, so a test can
// make a file appear between the existence test and the move. An empty function turns it off.
void set_before_move(std::function<void(const std::filesystem::path& to)> hook);
} // namespace testing

// The join of a parent as received and a new name, for the text handed back to the page.
std::string display_join(std::string_view parent, std::string_view name);

} // namespace brumo::mp3
