#pragma once

// The tiny reader interface every MP3 parser works on: bytes at offsets. Tests and fuzzers feed
// a SpanSource; the commands feed a FileSource, which reads the file into a window so that a
// parser asking for ten bytes at a time costs one system call per fill.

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

// A file read through one window that is reused: views are spans into it (no second copy), and a
// fill that goes on from where the window ends reads twice as much as the one before (from 64
// KiB up to the window's 1 MiB), so a reader that stops after the first frame reads little, one
// that walks every frame makes few large reads, and a walk in overlapping views reads each byte
// once. A read_at() of 64 KiB or more that the window does not hold goes straight into the
// caller's buffer. The size is taken when the file is opened; a file that shrinks later reads
// as ending early. The scan keeps one source per reader and reopens it for every file, so the
// window is allocated once; bytes_read() counts what came from files, for the benchmark.
class FileSource final : public ByteSource {
  public:
    // The first fill of a file and the least that a fill reads.
    static constexpr std::size_t block_size = 64 * 1024;
    // The most that a fill reads ahead; a larger view grows the window for one file.
    static constexpr std::size_t window_capacity = 1024 * 1024;

    // No file yet (size 0), the window allocated: reopen() gives it one file after another.
    FileSource();
    // One file, opened for reading.
    static std::expected<FileSource, std::error_code> open(const std::filesystem::path& p);
    // Reads through a file that is already open (of any access), `size` bytes long; file()
    // gives it back for other work on the same handle.
    FileSource(platform::File file, std::uint64_t size);

    // Opens `p` for reading and learns its size, closing the file held before; on failure the
    // source is closed.
    std::expected<void, std::error_code> reopen(const std::filesystem::path& p);
    void close();
    const platform::File& file() const { return file_; }

    std::uint64_t size() const override { return size_; }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override;
    std::expected<std::span<const std::uint8_t>, std::error_code> view(std::uint64_t offset,
                                                                       std::size_t length) override;
    // Bytes taken from files since the source was made.
    std::uint64_t bytes_read() const { return bytes_read_; }

  private:
    // Makes the window start at `offset` and hold at least `length` bytes (already clipped to
    // the size), fewer only where the file has shrunk.
    std::expected<void, std::error_code> fill(std::uint64_t offset, std::size_t length);

    platform::File file_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_; // window_size_ bytes of it are valid
    std::uint64_t window_offset_ = 0;
    std::size_t window_size_ = 0;
    std::size_t next_fill_ = block_size;
    std::uint64_t bytes_read_ = 0;
};

} // namespace brumo::mp3
