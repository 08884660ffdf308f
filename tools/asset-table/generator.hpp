// Turns a built page folder into the asset table: every file Brotli-compressed, a minimal
// perfect hash over the keys, the scripts' CSP hashes, rendered as a C++ source.
#pragma once

#include "webview/assets/assets.hpp"
#include "webview/assets/perfect_hash.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brumo::asset_table {

struct SourceFile {
    std::string key; // "/" + path inside the folder, "/" between folder names
    std::vector<std::uint8_t> bytes;
};

// Every regular file under dir, recursively, in byte order of the keys.
std::expected<std::vector<SourceFile>, std::string> collect_files(const std::filesystem::path& dir);

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes, int quality);

// "'sha256-" + padded Base64 of the SHA-256 digest + "'".
std::string csp_hash(std::span<const std::uint8_t> bytes);

// CSP hashes of the contents of the <script> elements without a src attribute.
std::vector<std::string> inline_script_hashes(std::string_view html);

struct Table {
    std::vector<SourceFile> files;                 // key order, uncompressed
    std::vector<std::vector<std::uint8_t>> bodies; // compressed, parallel to files
    assets::phf::Layout layout;
    std::vector<std::size_t> file_in_slot;  // slot -> index into files
    std::vector<std::string> script_hashes; // scripts in key order
    std::vector<std::pair<std::string, std::vector<std::string>>> inline_hashes; // non-empty only
};

std::expected<Table, std::string> build_table(std::vector<SourceFile> files, int quality = 11);

// The C++ source defining `function` (a qualified name such as brumo::assets::embedded_asset_table)
// returning the table as an assets::AssetTable.
std::string render_source(const Table& table, std::string_view function);

// The table in memory, for tests: valid while `table` lives unchanged.
class TableView {
  public:
    explicit TableView(const Table& table);
    assets::AssetTable asset_table() const { return assets::AssetTable(data_); }

  private:
    std::vector<assets::Entry> files_, slots_;
    std::vector<std::string_view> scripts_;
    std::vector<std::vector<std::string_view>> inline_lists_;
    std::vector<assets::InlineScriptHashes> inline_;
    assets::TableData data_;
};

} // namespace brumo::asset_table
