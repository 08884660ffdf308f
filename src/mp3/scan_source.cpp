#include "mp3/scan_source.hpp"

#include <algorithm>
#include <cstring>

namespace brumo::mp3 {

ScanSource::ScanSource() : window_(window_capacity) {}

std::expected<void, std::error_code> ScanSource::open(const std::filesystem::path& p) {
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

void ScanSource::close() {
    file_ = platform::File();
    size_ = 0;
    window_offset_ = 0;
    window_size_ = 0;
    next_fill_ = first_fill;
    if (window_.size() > window_capacity) {
        // A view larger than the window grew it for one file; give the memory back.
        std::vector<std::uint8_t>(window_capacity).swap(window_);
    }
}

std::expected<void, std::error_code> ScanSource::fill(std::uint64_t offset, std::size_t length) {
    // Reading on from where the window ends is a walk through the file: read more each time.
    const bool continues =
        window_size_ > 0 && offset >= window_offset_ && offset <= window_offset_ + window_size_;
    next_fill_ = continues ? std::min(next_fill_ * 2, window_capacity) : first_fill;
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
        std::memcpy(bigger.data(), window_.data() + (kept > 0 ? from : 0), kept);
        window_.swap(bigger);
    } else if (kept > 0) {
        std::memmove(window_.data(), window_.data() + from, kept);
    }
    window_offset_ = offset;
    window_size_ = 0;
    std::size_t have = kept;
    while (have < want) {
        auto got = file_.read_at(offset + have, std::span(window_.data() + have, want - have));
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            break; // the file is shorter than it was: views end early
        }
        have += *got;
    }
    bytes_read_ += have - kept;
    window_size_ = have;
    return {};
}

std::expected<std::span<const std::uint8_t>, std::error_code> ScanSource::view(std::uint64_t offset,
                                                                               std::size_t length) {
    if (offset >= size_ || length == 0) {
        return std::span<const std::uint8_t>();
    }
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    const bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held) {
        if (auto filled = fill(offset, length); !filled) {
            return std::unexpected(filled.error());
        }
    }
    const auto from = static_cast<std::size_t>(offset - window_offset_);
    if (from >= window_size_) {
        return std::span<const std::uint8_t>();
    }
    return std::span<const std::uint8_t>(window_.data() + from,
                                         std::min(length, window_size_ - from));
}

std::expected<std::size_t, std::error_code> ScanSource::read_at(std::uint64_t offset,
                                                                std::span<std::uint8_t> out) {
    if (offset >= size_ || out.empty()) {
        return 0;
    }
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    const bool held = offset >= window_offset_ && offset + length <= window_offset_ + window_size_;
    if (!held && length >= first_fill) {
        // A large read goes straight to the caller's buffer.
        std::size_t have = 0;
        while (have < length) {
            auto got = file_.read_at(offset + have, out.subspan(have, length - have));
            if (!got) {
                return std::unexpected(got.error());
            }
            if (*got == 0) {
                break;
            }
            have += *got;
        }
        bytes_read_ += have;
        return have;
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
