#pragma once

// MPEG audio files synthesised in code for the frame-header and duration tests: frames with a
// valid header and filler bodies, Xing/Info frames, tags and stray bytes, in any order. The
// header bits are worked out from the standard tables here, independently of the parser.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brumo::test::mpeg {

struct FrameSpec {
    int version = 1; // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    int layer = 3;   // 1, 2 or 3
    int bitrate_kbps = 128;
    int sample_rate = 44100;
    bool padding = false;
    bool mono = false;
    bool crc = false; // protection_bit 0: a CRC word follows the header
};

std::uint32_t header_bits(const FrameSpec& spec);
std::size_t frame_length(const FrameSpec& spec);
int samples_per_frame(const FrameSpec& spec);

// One frame: the header, then filler (0x55, which never looks like a sync byte or a tag).
std::vector<std::uint8_t> frame(const FrameSpec& spec);
// A Layer III frame whose main data starts with a "Xing" (or "Info") header. `frames` absent:
// the frame-count flag is clear.
std::vector<std::uint8_t> xing_frame(const FrameSpec& spec, std::optional<std::uint32_t> frames,
                                     bool info = false);

// An ID3v2 tag of `body_size` bytes after the header (filler text), with a footer if asked.
std::vector<std::uint8_t> id3v2_tag(std::size_t body_size, int major = 4, bool footer = false);
// "TAG" and 125 bytes.
std::vector<std::uint8_t> id3v1_tag();
// An APEv2 tag with `item_bytes` of items: header (when asked), items, footer.
std::vector<std::uint8_t> ape_tag(std::size_t item_bytes, bool with_header = true);

class Mp3Builder {
  public:
    Mp3Builder& frames(const FrameSpec& spec, int count);
    Mp3Builder& xing(const FrameSpec& spec, std::optional<std::uint32_t> frames, bool info = false);
    Mp3Builder& bytes(const std::vector<std::uint8_t>& raw);
    Mp3Builder& text(std::string_view raw);
    Mp3Builder& zeros(std::size_t count);
    // Drops the last `count` bytes (a file cut short).
    Mp3Builder& cut(std::size_t count);
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::size_t size() const { return data_.size(); }

  private:
    std::vector<std::uint8_t> data_;
};

} // namespace brumo::test::mpeg
