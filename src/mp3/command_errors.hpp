#pragma once

// Every text a command body hands to the page or the diagnostics log, built in one place.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace brumo::id3v2 {
struct Error;
}

namespace brumo::mp3::texts {

// Diagnostics-log lines written first by three commands.
std::string scan_called(std::string_view dir_path);
std::string artwork_called(std::string_view path);
std::string audio_called(std::string_view path);

// Scan
std::string directory_missing(std::string_view dir_path); // "The directory does not exist: "
// The process is out of file handles or memory: "The directory could not be scanned: "
std::string scan_failed(const std::error_code& ec);
// The log line for files left out because their path is not valid UTF-8.
std::string scan_left_out(std::size_t count);

// Audio bytes
std::string read_failed(const std::error_code& ec); // "ファイル読み込み失敗: "

// Tag update and organize: the reader's or writer's failure text ("Parsing: ...", "IO: ...").
std::string tag_failure(const id3v2::Error& error);
std::string organize_tag_failed(std::string_view tag_failure_text); // "タグ更新失敗: "

// Organize
inline constexpr std::string_view invalid_file_name = "無効なファイル名です";
inline constexpr std::string_view stem_unavailable = "ファイル名の取得に失敗しました";
inline constexpr std::string_view unknown_rule = "不明な整理ルールです";
inline constexpr std::string_view no_space = "ファイル名にスペースが含まれていません";
inline constexpr std::string_view no_dash = "ファイル名に ' - ' が含まれていません";
inline constexpr std::string_view no_pipe = "ファイル名に ' | ' が含まれていません";
inline constexpr std::string_view organize_no_parent = "親ディレクトリが見つかりませんでした";
inline constexpr std::string_view target_exists = "同名のファイルが既に存在します";
std::string folder_create_failed(const std::error_code& ec); // "フォルダ作成失敗: "
std::string move_failed(const std::error_code& ec);          // "移動失敗: "

// Rename and delete
inline constexpr std::string_view rename_no_parent = "親ディレクトリが見つかりません";
std::string rename_failed(const std::error_code& ec); // "リネーム失敗: "
std::string delete_failed(const std::error_code& ec); // "ファイル削除失敗: "

} // namespace brumo::mp3::texts
