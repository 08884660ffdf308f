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

std::expected<FileSource, std::error_code> FileSource::open(const std::filesystem::path& p) {
    auto file = platform::File::open_read(p);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(size.error());
    }
    return FileSource(std::move(*file), *size);
}

FileSource::FileSource(platform::File file, std::uint64_t size)
    : file_(std::move(file)), size_(size) {}

std::expected<void, std::error_code> FileSource::load(std::uint64_t offset, std::size_t length) {
    std::uint64_t start = offset / block_size * block_size;
    std::uint64_t end = std::min<std::uint64_t>(
        (offset + length + block_size - 1) / block_size * block_size, size_);
    std::size_t want = static_cast<std::size_t>(end - start);
    if (window_.size() < want) {
        window_.resize(want);
    }
    // Keep what the window already holds of the new range's start (the usual case when a
    // parser walks forward in views that overlap a little).
    std::size_t kept = 0;
    std::uint64_t window_end = window_offset_ + window_size_;
    if (window_size_ > 0 && start >= window_offset_ && start < window_end) {
        kept = static_cast<std::size_t>(window_end - start);
        std::memmove(window_.data(), window_.data() + (start - window_offset_), kept);
    }
    window_offset_ = start;
    window_size_ = kept;
    auto got = file_.read_at(start + kept, std::span(window_.data() + kept, want - kept));
    if (!got) {
        window_size_ = 0;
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
    bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held) {
        if (auto loaded = load(offset, length); !loaded) {
            return std::unexpected(loaded.error());
        }
        if (offset >= window_offset_ + window_size_) {
            return std::span<const std::uint8_t>(); // the file has shrunk
        }
    }
    std::size_t from = static_cast<std::size_t>(offset - window_offset_);
    return std::span<const std::uint8_t>(window_.data() + from,
                                         std::min(length, window_size_ - from));
}

std::expected<std::size_t, std::error_code> FileSource::read_at(std::uint64_t offset,
                                                                std::span<std::uint8_t> out) {
    std::size_t length = clip(offset, out.size(), size_);
    if (length == 0) {
        return 0;
    }
    bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held && length >= block_size) {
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
