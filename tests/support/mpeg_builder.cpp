/*
 * Synthesises MPEG frames and the tags around them, and strings them together into whole test
 * files. A FrameSpec passes through header_bits and frame_length into frame, whose result
 * xing_frame then overwrites in part. Mp3Builder appends such pieces to one byte vector in call
 * order, so the order of calls is the layout of the file. Rates that the chosen version and layer
 * don't have throw std::invalid_argument, so a mistyped spec fails before any frame is made.
 */
#include "support/mpeg_builder.hpp"

#include <stdexcept>

namespace brumo::test::mpeg {

namespace {

// ISO/IEC 11172-3 and 13818-3 bit-rate tables (kbit/s by index, 0 = free format).
const int mpeg1_rates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
// Two rows are enough because Layers II and III share their rates here. MPEG-2.5 uses this table
// as well.
const int mpeg2_rates[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// `layer` must be 1, 2 or 3, as it selects the row directly. The same rate has different indices:
// 128 kbit/s in Layer III is 9 for MPEG-1 and 12 for MPEG-2. Index 0, free format, is skipped, so
// a rate of 0 throws.
int bitrate_index(const FrameSpec& s) {
    const int* row = s.version == 1 ? mpeg1_rates[s.layer - 1] : mpeg2_rates[s.layer == 1 ? 0 : 1];
    for (int i = 1; i < 15; ++i) {
        if (row[i] == s.bitrate_kbps) {
            return i;
        }
    }
    throw std::invalid_argument("no such bit rate for this version and layer");
}

// Each version halves the rates of the one before it and keeps their order, so 48000, 24000 and
// 12000 all have index 1. A version other than 1 or 2 counts as MPEG-2.5.
int sample_rate_index(const FrameSpec& s) {
    const int base = s.version == 1 ? 44100 : s.version == 2 ? 22050 : 11025;
    const int rates[3] = {base,
                          base == 44100   ? 48000
                          : base == 22050 ? 24000
                                          : 12000,
                          base == 44100   ? 32000
                          : base == 22050 ? 16000
                                          : 8000};
    for (int i = 0; i < 3; ++i) {
        if (rates[i] == s.sample_rate) {
            return i;
        }
    }
    throw std::invalid_argument("no such sampling frequency for this version");
}

// Overwrites bytes in place, so four bytes must already exist from `at` on.
void put_be32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

void append_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

} // namespace

// The default spec gives 0xFFFB9000: eleven sync bits, version 3, layer 1, the no-CRC bit and
// bit-rate index 9. Version bits 01 are reserved, which is why MPEG-2.5 takes 0. The protection
// bit is inverted: it is set when there is no CRC.
std::uint32_t header_bits(const FrameSpec& s) {
    std::uint32_t version_bits = s.version == 1 ? 3 : s.version == 2 ? 2 : 0;
    std::uint32_t layer_bits = 4 - static_cast<std::uint32_t>(s.layer); // I = 3, II = 2, III = 1
    return 0xFFE00000u | version_bits << 19 | layer_bits << 17 | (s.crc ? 0u : 1u) << 16 |
           static_cast<std::uint32_t>(bitrate_index(s)) << 12 |
           static_cast<std::uint32_t>(sample_rate_index(s)) << 10 | (s.padding ? 1u : 0u) << 9 |
           (s.mono ? 3u : 0u) << 6;
}

// Only Layer III changes with the version: the lower sampling rates use half as many samples, so
// its frames are shorter too.
int samples_per_frame(const FrameSpec& s) {
    if (s.layer == 1) {
        return 384;
    }
    if (s.layer == 2 || s.version == 1) {
        return 1152;
    }
    return 576;
}

std::size_t frame_length(const FrameSpec& s) {
    long bps = static_cast<long>(s.bitrate_kbps) * 1000;
    int pad = s.padding ? 1 : 0;
    if (s.layer == 1) {
        return static_cast<std::size_t>((12 * bps / s.sample_rate + pad) * 4);
    }
    // bytes = samples / 8 * bit rate / sampling frequency
    return static_cast<std::size_t>(samples_per_frame(s) / 8 * bps / s.sample_rate + pad);
}

// The header replaces the first four filler bytes, so the length stays as computed. The crc flag
// only changes the header bit; the two bytes after the header remain filler.
std::vector<std::uint8_t> frame(const FrameSpec& spec) {
    std::vector<std::uint8_t> out(frame_length(spec), 0x55);
    put_be32(out, 0, header_bits(spec));
    return out;
}

std::vector<std::uint8_t> xing_frame(const FrameSpec& spec, std::optional<std::uint32_t> frames,
                                     bool info) {
    std::vector<std::uint8_t> out = frame(spec);
    // Side information (zeros) between the header (and CRC) and the Xing header.
    std::size_t side = spec.version == 1 ? (spec.mono ? 17 : 32) : (spec.mono ? 9 : 17);
    // The offset is 36 for MPEG-1 stereo without CRC and 13 for MPEG-2 mono. Everything is written
    // in place, so the frame must reach at least 16 bytes past this point when a frame count is
    // given.
    std::size_t at = 4 + (spec.crc ? 2 : 0) + side;
    std::fill(out.begin() + 4, out.begin() + static_cast<std::ptrdiff_t>(at), 0);
    const char* id = info ? "Info" : "Xing";
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(id[i]);
    }
    put_be32(out, at + 4, frames ? 0x3u : 0x2u); // frame count (bit 0), byte count (bit 1)
    std::size_t next = at + 8;
    if (frames) {
        put_be32(out, next, *frames);
        next += 4;
    }
    // The fields are packed without gaps, so the byte count moves up to offset 8 when the frame
    // count is absent. It is a fixed value, independent of how long the file really is.
    put_be32(out, next, 123456);
    return out;
}

std::vector<std::uint8_t> id3v2_tag(std::size_t body_size, int major, bool footer) {
    std::vector<std::uint8_t> out = {'I', 'D',
                                     '3', static_cast<std::uint8_t>(major),
                                     0,   static_cast<std::uint8_t>(footer ? 0x10 : 0)};
    // Writes the most significant group first: 1000 ends in 07 68, as 7 * 128 + 104 = 1000. The
    // size leaves out header and footer, and must stay below 2^28.
    for (int shift = 21; shift >= 0; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>((body_size >> shift) & 0x7F)); // synchsafe
    }
    for (std::size_t i = 0; i < body_size; ++i) {
        out.push_back(static_cast<std::uint8_t>('a' + i % 26));
    }
    if (footer) {
        // A separate copy is needed because a vector can't insert a range of its own elements.
        // Apart from the reversed identifier the footer repeats the header, so the whole tag is
        // body_size + 20 bytes long.
        std::vector<std::uint8_t> tail(out.begin(), out.begin() + 10);
        tail[0] = '3';
        tail[1] = 'D';
        tail[2] = 'I';
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

std::vector<std::uint8_t> id3v1_tag() {
    std::vector<std::uint8_t> out(128, 'x');
    out[0] = 'T';
    out[1] = 'A';
    out[2] = 'G';
    return out;
}

std::vector<std::uint8_t> ape_tag(std::size_t item_bytes, bool with_header) {
    // Writes the 32-byte block that serves as both header and footer. The size field counts the
    // items and the footer but not the header: 100 item bytes give 132, while the tag with its
    // header takes 164. Bit 31 says that the tag has a header and is equal in both blocks; bit 29
    // is set in the header alone and tells the two apart.
    auto preamble = [&](std::vector<std::uint8_t>& out, bool header) {
        for (char c : std::string_view("APETAGEX")) {
            out.push_back(static_cast<std::uint8_t>(c));
        }
        append_le32(out, 2000);                                        // version
        append_le32(out, static_cast<std::uint32_t>(item_bytes + 32)); // items and footer
        append_le32(out, 1);                                           // item count
        std::uint32_t flags = (with_header ? 1u << 31 : 0u) | (header ? 1u << 29 : 0u);
        append_le32(out, flags);
        out.resize(out.size() + 8, 0); // reserved
    };
    std::vector<std::uint8_t> out;
    if (with_header) {
        preamble(out, true);
    }
    out.resize(out.size() + item_bytes, 'i');
    preamble(out, false);
    return out;
}

// Appends identical frames; a count of zero or less adds nothing.
Mp3Builder& Mp3Builder::frames(const FrameSpec& spec, int count) {
    for (int i = 0; i < count; ++i) {
        bytes(frame(spec));
    }
    return *this;
}

Mp3Builder& Mp3Builder::xing(const FrameSpec& spec, std::optional<std::uint32_t> frames,
                             bool info) {
    return bytes(xing_frame(spec, frames, info));
}

// The other frame methods append through here. `raw` must not be this builder's own data(), since
// the insertion may move the elements it reads from.
Mp3Builder& Mp3Builder::bytes(const std::vector<std::uint8_t>& raw) {
    data_.insert(data_.end(), raw.begin(), raw.end());
    return *this;
}

Mp3Builder& Mp3Builder::text(std::string_view raw) {
    data_.insert(data_.end(), raw.begin(), raw.end());
    return *this;
}

Mp3Builder& Mp3Builder::zeros(std::size_t count) {
    data_.resize(data_.size() + count, 0);
    return *this;
}

Mp3Builder& Mp3Builder::cut(std::size_t count) {
    // The sizes are unsigned, so cutting more than there is must be caught before subtracting; the
    // result is then empty.
    data_.resize(data_.size() > count ? data_.size() - count : 0);
    return *this;
}

} // namespace brumo::test::mpeg
