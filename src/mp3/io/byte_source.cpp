#include "mp3/io/byte_source.hpp"

#include <algorithm>
#include <cstring>

namespace brumo::mp3 {

namespace {

// [offset, offset + length) clipped to a source of `size` bytes: the length that remains.
std::size_t clip(std::uint64_t offset, std::size_t length, std::uint64_t size) {
    if (offset >= size) {
        return 0;
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
}

} // namespace

std::expected<std::span<const std::uint8_t>, std::error_code> ByteSource::view(std::uint64_t offset,
                                                                               std::size_t length) {
    length = clip(offset, length, size());
    scratch_.resize(length);
    auto got = read_at(offset, scratch_);
    if (!got) {
        return std::unexpected(got.error());
    }
    return std::span<const std::uint8_t>(scratch_.data(), *got);
}

// ---- SpanSource

std::expected<std::size_t, std::error_code> SpanSource::read_at(std::uint64_t offset,
                                                                std::span<std::uint8_t> out) {
    std::size_t n = clip(offset, out.size(), bytes_.size());
    if (n > 0) {
        std::memcpy(out.data(), bytes_.data() + offset, n);
    }
    return n;
}

std::expected<std::span<const std::uint8_t>, std::error_code> SpanSource::view(std::uint64_t offset,
                                                                               std::size_t length) {
    std::size_t n = clip(offset, length, bytes_.size());
    if (n == 0) {
        return std::span<const std::uint8_t>();
    }
    return bytes_.subspan(static_cast<std::size_t>(offset), n);
}

// ---- FileSource

FileSource::FileSource() : window_(window_capacity) {}

FileSource::FileSource(platform::File file, std::uint64_t size)
    : file_(std::move(file)), size_(size) {}

std::expected<FileSource, std::error_code> FileSource::open(const std::filesystem::path& p) {
    // No window yet: a source for one file allocates only what its reads need.
    FileSource source(platform::File(), 0);
    if (auto opened = source.reopen(p); !opened) {
        return std::unexpected(opened.error());
    }
    return source;
}

std::expected<void, std::error_code> FileSource::reopen(const std::filesystem::path& p) {
    close();
    auto file = platform::File::open_read(p);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(size.error());
    }
    file_ = std::move(*file);
    size_ = *size;
    return {};
}

void FileSource::close() {
    file_ = platform::File();
    size_ = 0;
    window_offset_ = 0;
    window_size_ = 0;
    next_fill_ = block_size;
    if (window_.size() > window_capacity) {
        // A view larger than the window grew it for one file; give the memory back.
        std::vector<std::uint8_t>(window_capacity).swap(window_);
    }
}

std::expected<void, std::error_code> FileSource::fill(std::uint64_t offset, std::size_t length) {
    // Reading on from where the window ends is a walk through the file: read more each time.
    const bool continues =
        window_size_ > 0 && offset >= window_offset_ && offset <= window_offset_ + window_size_;
    next_fill_ = continues ? std::min(next_fill_ * 2, window_capacity) : block_size;
    std::size_t want = std::max(length, next_fill_);
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - offset));
    // The part of the old window that the new one starts with moves to the front instead of
    // being read again (a walker asks for the next view a little before the last one ended).
    const std::uint64_t window_end = window_offset_ + window_size_;
    const std::size_t kept =
        continues && offset < window_end ? static_cast<std::size_t>(window_end - offset) : 0;
    const std::size_t from = static_cast<std::size_t>(offset - window_offset_);
    if (want > window_.size()) {
        std::vector<std::uint8_t> bigger(want);
        if (kept > 0) {
            std::memcpy(bigger.data(), window_.data() + from, kept);
        }
        window_.swap(bigger);
    } else if (kept > 0) {
        std::memmove(window_.data(), window_.data() + from, kept);
    }
    window_offset_ = offset;
    window_size_ = 0;
    // File::read_at returns fewer bytes only at the end of the file: the file has shrunk.
    auto got = file_.read_at(offset + kept, std::span(window_.data() + kept, want - kept));
    if (!got) {
        return std::unexpected(got.error());
    }
    bytes_read_ += *got;
    window_size_ = kept + *got;
    return {};
}

std::expected<std::span<const std::uint8_t>, std::error_code> FileSource::view(std::uint64_t offset,
                                                                               std::size_t length) {
    length = clip(offset, length, size_);
    if (length == 0) {
        return std::span<const std::uint8_t>();
    }
    const bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held) {
        if (auto filled = fill(offset, length); !filled) {
            return std::unexpected(filled.error());
        }
    }
    const auto from = static_cast<std::size_t>(offset - window_offset_);
    if (from >= window_size_) {
        return std::span<const std::uint8_t>(); // the file has shrunk
    }
    return std::span<const std::uint8_t>(window_.data() + from,
                                         std::min(length, window_size_ - from));
}

std::expected<std::size_t, std::error_code> FileSource::read_at(std::uint64_t offset,
                                                                std::span<std::uint8_t> out) {
    const std::size_t length = clip(offset, out.size(), size_);
    if (length == 0) {
        return 0;
    }
    const bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held && length >= block_size) {
        // A large read goes straight to the caller's buffer.
        auto got = file_.read_at(offset, out.first(length));
        if (got) {
            bytes_read_ += *got;
        }
        return got;
    }
    auto bytes = view(offset, length);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    if (!bytes->empty()) {
        std::memcpy(out.data(), bytes->data(), bytes->size());
    }
    return bytes->size();
}

} // namespace brumo::mp3
