// Any request path ends in an asset of the table or the shell, never in an error or a body
// from elsewhere; the decoded path is always valid UTF-8.
#include "webview/assets/assets.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using brumo::assets::AssetTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AssetTable table = brumo::assets::embedded_asset_table();
    static const std::vector<std::vector<std::uint8_t>> bodies = [] {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& entry : table.entries()) {
            out.push_back(*table.get(entry.key));
        }
        return out;
    }();
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto served = brumo::assets::serve(table, path);
    if (!served || served->mime_type.empty()) {
        std::abort();
    }
    bool known = false;
    for (const auto& body : bodies) {
        known = known || body == served->body;
    }
    if (!known) {
        std::abort();
    }
    const std::string decoded = brumo::assets::percent_decode_lossy(path);
    if (brumo::assets::utf8_lossy(decoded) != decoded) {
        std::abort();
    }
    const std::string key = brumo::assets::form_key(decoded);
    if (key.empty() || key[0] != '/' || key.find("//") != std::string::npos ||
        key.find('\\') != std::string::npos) {
        std::abort();
    }
    return 0;
}
