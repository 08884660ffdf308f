#pragma once

// The tiny reader interface every MP3 parser works on: bytes at offsets. Tests and fuzzers feed
// a SpanSource; the commands feed a FileSource, which reads the file in blocks so that a parser
// asking for ten bytes at a time costs one system call per block.

#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace brumo::mp3 {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to out.size() bytes from offset; fewer only at the end of the source (0 at or
    // past the end).
    virtual std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                                std::span<std::uint8_t> out) = 0;
    // A view of [offset, offset + length) clipped to the end, valid until the next call on this
    // source. Sources that hold their bytes in memory answer without copying.
    virtual std::expected<std::span<const std::uint8_t>, std::error_code> view(std::uint64_t offset,
                                                                               std::size_t length);

  protected:
    std::vector<std::uint8_t> scratch_;
};

class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override;
    std::expected<std::span<const std::uint8_t>, std::error_code> view(std::uint64_t offset,
                                                                       std::size_t length) override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// An open file read through a cache of whole blocks (64 KiB, aligned). Counts the bytes it took
// from the file, for the benchmark. The size is taken when the file is opened; a file that
// shrinks later reads as ending early. A view() that goes on from the end of the previous one
// keeps the bytes already read, so walking a file in large views reads each byte once; a
// read_at() of a block or more that the window does not hold goes straight into the caller's
// buffer.
class FileSource final : public ByteSource {
  public:
    static constexpr std::size_t block_size = 64 * 1024;

    static std::expected<FileSource, std::error_code> open(const std::filesystem::path& p);
    explicit FileSource(platform::File file, std::uint64_t size);

    std::uint64_t size() const override { return size_; }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override;
    std::expected<std::span<const std::uint8_t>, std::error_code> view(std::uint64_t offset,
                                                                       std::size_t length) override;
    std::uint64_t bytes_read() const { return bytes_read_; }

  private:
    // Makes the window hold [offset, offset + length) (length already clipped to the size).
    std::expected<void, std::error_code> load(std::uint64_t offset, std::size_t length);

    platform::File file_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_; // only grows; window_size_ bytes of it are valid
    std::size_t window_size_ = 0;
    std::uint64_t window_offset_ = 0;
    std::uint64_t bytes_read_ = 0;
};

} // namespace brumo::mp3
