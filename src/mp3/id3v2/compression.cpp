/*
 * Inflates a zlib stream into a buffer that doubles until the stream reports its own end or the
 * bound is hit, and deflates a body in a single call. Once inflateInit has succeeded, every way
 * out of the inflating loop must pass through inflateEnd, or zlib's internal state leaks.
 */
#include "mp3/id3v2/compression.hpp"

#include "mp3/id3v2/failures.hpp"

#include <algorithm>
#include <zlib.h>

namespace brumo::id3v2::detail {

std::expected<std::vector<std::uint8_t>, Error>
decompress_frame(std::span<const std::uint8_t> compressed, std::size_t size_hint,
                 std::size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return std::unexpected(parsing("compressed frame cannot be decompressed"));
    }
    std::vector<std::uint8_t> out;
    // A caller can lower the bound but never raise it.
    limit = std::min(limit, max_decompressed_size);
    // The hint only picks the starting size: 10 starts at 64 bytes, 5,000,000 at 1 MiB, and a
    // limit of 40 cuts either to 40.
    out.resize(std::min(std::clamp<std::size_t>(size_hint, 64, 1u << 20), limit));
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(compressed.size());
    std::size_t produced = 0;
    int rc = Z_OK;
    while (true) {
        if (produced == out.size()) {
            if (out.size() >= limit) {
                inflateEnd(&zs);
                return std::unexpected(parsing("decompressed frame is too large"));
            }
            out.resize(std::min(out.size() * 2, limit));
        }
        // Set anew on each turn, because the resize above may have moved the buffer.
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR with no output room left is no damage; the next turn enlarges the buffer and
        // goes on.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            inflateEnd(&zs);
            return std::unexpected(parsing("compressed frame cannot be decompressed"));
        }
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            // The input ended before the stream did.
            inflateEnd(&zs);
            return std::unexpected(parsing("compressed frame cannot be decompressed"));
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> compress_frame(std::span<const std::uint8_t> data) {
    // compressBound gives the worst case, which can exceed the input. compress() then overwrites
    // size with the length really written, and the resize drops the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

} // namespace brumo::id3v2::detail
