#pragma once

// The bytes of a tag body, wherever they are: still in the source (read on demand, so that the
// reader touches only what it needs) or in memory after whole-tag unsynchronisation was undone.

#include "mp3/id3v2/error.hpp"
#include "mp3/io/byte_source.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace brumo::id3v2::detail {

class TagBody {
  public:
    TagBody(mp3::ByteSource& source, std::uint64_t offset, std::uint64_t size)
        : source_(&source), offset_(offset), size_(size) {}
    explicit TagBody(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), size_(bytes_.size()) {}

    std::uint64_t size() const { return size_; }

    // Exactly [offset, offset + length), which must lie within size(). Valid until the next call.
    std::expected<std::span<const std::uint8_t>, Error> view(std::uint64_t offset,
                                                             std::size_t length);
    // Copies [offset, offset + out.size()) into `out`.
    std::expected<void, Error> copy(std::uint64_t offset, std::span<std::uint8_t> out);
    // The offset of the first byte from `offset` on that is not zero; size() when there is none.
    std::expected<std::uint64_t, Error> first_nonzero(std::uint64_t offset);
    // True when every byte from `offset` to the end is zero.
    std::expected<bool, Error> zeros_from(std::uint64_t offset);

  private:
    mp3::ByteSource* source_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
};

} // namespace brumo::id3v2::detail
