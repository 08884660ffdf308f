#pragma once

// Forward walking over a ByteSource in large views, so that a parser looking at a few bytes per
// frame costs no system call and no allocation per frame.

#include "mp3/io/byte_source.hpp"

#include <algorithm>

namespace brumo::mpeg::detail {

class Cursor {
  public:
    // Views start at `first_chunk` bytes and double with every refill up to `max_chunk`, so a
    // parser that stops early reads little and one that walks the whole file makes few calls.
    Cursor(mp3::ByteSource& source, std::size_t first_chunk, std::size_t max_chunk)
        : source_(source), size_(source.size()), chunk_(first_chunk), max_chunk_(max_chunk) {}

    std::uint64_t size() const { return size_; }

    // The bytes [pos, pos + n) clipped to the end of the source; fewer than n only there (or
    // where the source turned out shorter than its size). Valid until the next call.
    std::expected<std::span<const std::uint8_t>, std::error_code> at(std::uint64_t pos,
                                                                     std::size_t n) {
        if (pos >= start_) {
            std::uint64_t offset = pos - start_;
            if (offset + n <= view_.size()) {
                return view_.subspan(static_cast<std::size_t>(offset), n);
            }
            // The view already reaches the end: what it has is all there is.
            if (offset <= view_.size() && start_ + view_.size() >= size_) {
                return view_.subspan(static_cast<std::size_t>(offset));
            }
        }
        if (pos >= size_) {
            return std::span<const std::uint8_t>();
        }
        auto fresh = source_.view(pos, std::max(n, chunk_));
        if (!fresh) {
            start_ = 0;
            view_ = {};
            return std::unexpected(fresh.error());
        }
        start_ = pos;
        view_ = *fresh;
        if (view_.size() < std::min<std::uint64_t>(std::max(n, chunk_), size_ - pos)) {
            size_ = pos + view_.size(); // the source ended early (a file that shrank)
        }
        chunk_ = std::min(chunk_ * 2, max_chunk_);
        return view_.first(std::min(n, view_.size()));
    }

  private:
    mp3::ByteSource& source_;
    std::uint64_t size_;
    std::size_t chunk_;
    std::size_t max_chunk_;
    std::uint64_t start_ = 0;
    std::span<const std::uint8_t> view_;
};

} // namespace brumo::mpeg::detail
