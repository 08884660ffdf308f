/*
 * Serves ranges of a tag body by offsets relative to its start, whether the bytes sit in memory or
 * behind a source. A null source_ selects the vector; otherwise offset_ is added to reach the
 * position in the source. The zero scan is built on view and so shares its bounds check and
 * errors.
 */
#include "mp3/id3v2/tag_body.hpp"

#include "mp3/id3v2/failures.hpp"

#include <algorithm>
#include <cstring>

namespace brumo::id3v2::detail {

std::expected<std::span<const std::uint8_t>, Error> TagBody::view(std::uint64_t offset,
                                                                  std::size_t length) {
    // Testing the offset first keeps the unsigned subtraction from wrapping. With size 10 and
    // offset 8, length 3 is refused because 3 > 2; offset 10 with length 0 passes.
    if (offset > size_ || length > size_ - offset) {
        return std::unexpected(insufficient_data());
    }
    if (!source_) {
        return std::span<const std::uint8_t>(bytes_).subspan(offset, length);
    }
    auto bytes = source_->view(offset_ + offset, length);
    if (!bytes) {
        return std::unexpected(io_error(bytes.error()));
    }
    if (bytes->size() != length) { // the file shrank while being read
        return std::unexpected(insufficient_data());
    }
    return *bytes;
}

std::expected<void, Error> TagBody::copy(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset) {
        return std::unexpected(insufficient_data());
    }
    if (!source_) {
        if (!out.empty()) {
            std::memcpy(out.data(), bytes_.data() + offset, out.size());
        }
        return {};
    }
    std::size_t done = 0;
    // A read may deliver fewer bytes than asked, so the loop goes on behind what has arrived; a
    // read of zero bytes must end it, or it would never finish.
    while (done < out.size()) {
        auto got = source_->read_at(offset_ + offset + done, out.subspan(done));
        if (!got) {
            return std::unexpected(io_error(got.error()));
        }
        if (*got == 0) {
            return std::unexpected(insufficient_data());
        }
        done += *got;
    }
    return {};
}

std::expected<std::uint64_t, Error> TagBody::first_nonzero(std::uint64_t offset) {
    constexpr std::size_t chunk = 64 * 1024;
    while (offset < size_) {
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size_ - offset));
        auto bytes = view(offset, length);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        const auto nonzero =
            std::find_if(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b != 0; });
        // Without a hit this steps over the whole block; with one it lands exactly on the nonzero
        // byte.
        offset += static_cast<std::uint64_t>(nonzero - bytes->begin());
        if (nonzero != bytes->end()) {
            return offset;
        }
    }
    return size_;
}

std::expected<bool, Error> TagBody::zeros_from(std::uint64_t offset) {
    auto at = first_nonzero(offset);
    if (!at) {
        return std::unexpected(at.error());
    }
    return *at == size_;
}

} // namespace brumo::id3v2::detail
