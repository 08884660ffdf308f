#pragma once

// The byte source of the scan's readers: one per reader thread, opened anew for every file, its
// read window allocated once. Views are spans into the window (no second copy), and a refill
// that continues where the last one ended reads twice as much, so a reader that stops after the
// first frame reads little and one that walks every frame makes few large reads.

#include "mp3/io/byte_source.hpp"
#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace brumo::mp3 {

class ScanSource final : public ByteSource {
  public:
    static constexpr std::size_t first_fill = 64 * 1024;
    static constexpr std::size_t window_capacity = 1024 * 1024;

    ScanSource();

    // Opens the file for reading (the scan's lock test) and learns its size; closes the file
    // opened before.
    std::expected<void, std::error_code> open(const std::filesystem::path& p);
    void close();

    std::uint64_t size() const override { return size_; }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override;
    std::expected<std::span<const std::uint8_t>, std::error_code> view(std::uint64_t offset,
                                                                       std::size_t length) override;
    // Bytes taken from files since the source was made.
    std::uint64_t bytes_read() const { return bytes_read_; }

  private:
    std::expected<void, std::error_code> fill(std::uint64_t offset, std::size_t length);

    platform::File file_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t window_offset_ = 0;
    std::size_t window_size_ = 0;
    std::size_t next_fill_ = first_fill;
    std::uint64_t bytes_read_ = 0;
};

} // namespace brumo::mp3
