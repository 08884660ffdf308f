/*
 * Puts a fixed head before the one detail that varies (a path, the system's text for an error
 * code, or a failure text built elsewhere) and returns a string of its own. No state is kept and
 * no detail is checked, so an empty path leaves just the head.
 */
#include "mp3/command_errors.hpp"

#include "mp3/id3v2/id3v2.hpp"
#include "platform/platform.hpp"

namespace brumo::mp3::texts {

namespace {

// Copies both views before returning, so a caller may pass a temporary, which lives until the end
// of the calling expression. Reserving the summed length first lets the two appends run without
// growing the string again.
std::string joined(std::string_view head, std::string_view tail) {
    std::string out;
    out.reserve(head.size() + tail.size());
    out += head;
    out += tail;
    return out;
}

} // namespace

std::string scan_called(std::string_view dir_path) {
    return joined("DEBUG: Command get_mp3_metadata called with path: ", dir_path);
}

std::string artwork_called(std::string_view path) {
    return joined("DEBUG: Command get_mp3_artwork called for: ", path);
}

std::string audio_called(std::string_view path) {
    return joined("DEBUG: Command read_audio_file called for: ", path);
}

std::string directory_missing(std::string_view dir_path) {
    return joined("The directory does not exist: ", dir_path);
}

std::string scan_failed(const std::error_code& ec) {
    return joined("The directory could not be scanned: ", platform::system_error_text(ec));
}

// Only a count of 1 takes the singular: 1 gives "1 file", while 0 and 2 give "0 files" and "2
// files".
std::string scan_left_out(std::size_t count) {
    return "DEBUG: get_mp3_metadata left out " + std::to_string(count) +
           (count == 1 ? " file" : " files") + " whose path is not valid UTF-8";
}

std::string read_failed(const std::error_code& ec) {
    return joined("ファイル読み込み失敗: ", platform::system_error_text(ec));
}

std::string tag_failure(const id3v2::Error& error) {
    return id3v2::error_text(error);
}

// Takes a finished text, not an Error, so the kind name stays inside: "NoTag" becomes "タグ更新失敗:
// NoTag".
std::string organize_tag_failed(std::string_view tag_failure_text) {
    return joined("タグ更新失敗: ", tag_failure_text);
}

std::string folder_create_failed(const std::error_code& ec) {
    return joined("フォルダ作成失敗: ", platform::system_error_text(ec));
}

std::string move_failed(const std::error_code& ec) {
    return joined("移動失敗: ", platform::system_error_text(ec));
}

std::string rename_failed(const std::error_code& ec) {
    return joined("リネーム失敗: ", platform::system_error_text(ec));
}

std::string delete_failed(const std::error_code& ec) {
    return joined("ファイル削除失敗: ", platform::system_error_text(ec));
}

} // namespace brumo::mp3::texts
