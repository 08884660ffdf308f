#include "webview/assets/assets.hpp"
#include "webview/assets/perfect_hash.hpp"

#include <brotli/decode.h>
#include <memory>

namespace brumo::assets {
namespace {

// The table keeps no uncompressed size, so the output grows as the stream needs.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> body) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(std::max<std::size_t>(body.size() * 4, 256));
    std::size_t in_left = body.size();
    const std::uint8_t* in = body.data();
    std::size_t written = 0;
    for (;;) {
        std::size_t out_left = out.size() - written;
        std::uint8_t* next_out = out.data() + written;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &in_left, &in, &out_left, &next_out, nullptr);
        written = out.size() - out_left;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the body is not one Brotli stream.
            if (in_left != 0) {
                return std::nullopt;
            }
            out.resize(written);
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            out.resize(out.size() * 2);
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: // truncated
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace

const Entry* AssetTable::find(std::string_view key) const {
    if (data_.slots.empty() || data_.displacements.empty()) {
        return nullptr;
    }
    const phf::KeyHash h = phf::hash_key(key, data_.seed);
    const Displacement d = data_.displacements[phf::bucket_of(h, data_.displacements.size())];
    const Entry& entry = data_.slots[phf::slot_of(h, d, data_.slots.size())];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const Entry* entry = find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return brotli_decompress(entry->body);
}

std::vector<std::string> AssetTable::csp_hashes(std::string_view html_key) const {
    std::vector<std::string> out(data_.script_hashes.begin(), data_.script_hashes.end());
    for (const InlineScriptHashes& html : data_.inline_script_hashes) {
        if (html.html_key == html_key) {
            out.insert(out.end(), html.hashes.begin(), html.hashes.end());
        }
    }
    return out;
}

} // namespace brumo::assets
