// The page's files, embedded in the program as Brotli bodies in a perfect-hash table, and the
// lookup that turns a request path of the web view into a body and a MIME type.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::assets {

// One stored file: its key ("/assets/index-abc.js") and its Brotli-compressed bytes.
struct Entry {
    std::string_view key;
    std::span<const std::uint8_t> body;
};

// The inline-script hashes of one HTML file.
struct InlineScriptHashes {
    std::string_view html_key;
    std::span<const std::string_view> hashes;
};

// The table as the generator lays it out; every span points at static (or caller-owned) data
// that outlives the AssetTable built on it.
//
// Lookup: h = hash(key, seed); bucket = h.bucket scaled to displacements.size(); the bucket's
// displacement d picks slot (h.first + d.first * h.second + d.second) % slots.size(), whose key
// is then compared byte for byte.
struct Displacement {
    std::uint32_t first;
    std::uint32_t second;
};
struct TableData {
    std::uint64_t seed = 0;
    std::span<const Displacement> displacements;
    std::span<const Entry> slots; // one per asset, in hash order
    std::span<const Entry> files; // the same entries in key order (listing, tests)
    std::span<const std::string_view> script_hashes;
    std::span<const InlineScriptHashes> inline_script_hashes;
};

class AssetTable {
  public:
    AssetTable() = default; // holds no asset
    explicit AssetTable(const TableData& data) : data_(data) {}

    // The uncompressed bytes of the asset, or nothing when the key is not in the table or its
    // body does not decompress. Decompresses on every call; nothing is cached.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    // The stored entry for an exact key (one hash, one compare), or nullptr.
    const Entry* find(std::string_view key) const;

    // Content-security-policy source expressions for an HTML key: the page-wide script hashes
    // ("'sha256-<base64>'", one per script file) followed by that file's inline-script hashes.
    std::vector<std::string> csp_hashes(std::string_view html_key) const;
    std::span<const std::string_view> script_hashes() const { return data_.script_hashes; }

    // Every entry in key order.
    std::span<const Entry> entries() const { return data_.files; }
    std::size_t size() const { return data_.files.size(); }

  private:
    TableData data_;
};

struct Served {
    std::vector<std::uint8_t> body;
    std::string mime_type;
};

// Finds the asset for a request path of the application's origin (path only, no query), with
// the fallbacks to "<path>.html", "<path>/index.html" and "index.html", and types it. Fails
// with "asset not found: <path>" only when the table has no "/index.html" either.
std::expected<Served, std::string> serve(const AssetTable& table, std::string_view request_path);

// The steps of serve(), exposed for the page server and the tests.
// Percent-decodes as UTF-8; bytes that do not form valid UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);
// Replaces every maximal invalid UTF-8 subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// "/a//b\\c" -> "/a/b/c": a leading "/", parts split at "/" or "\", empty and "." parts dropped.
std::string form_key(std::string_view path);
// The MIME type for a request path (as after decoding, without its leading "/") and content.
std::string mime_type(std::string_view path, std::span<const std::uint8_t> content);

// The page of this build (generated into the build folder from the built page).
AssetTable embedded_asset_table();

} // namespace brumo::assets
