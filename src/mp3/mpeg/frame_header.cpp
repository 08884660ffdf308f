// The MPEG audio frame header: ISO/IEC 11172-3 section 2.4.1.3 (syntax) and 2.4.2.3
// (semantics) for MPEG-1, ISO/IEC 13818-3 section 2.4.2.3 for the lower sampling frequencies of
// MPEG-2, and the MPEG-2.5 extension (version bits 00) for the lowest ones.
//
//   AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
//   A sync (11 bits set), B version, C layer, D protection_bit (0: CRC follows), E bitrate_index,
//   F sampling_frequency, G padding_bit, H private_bit, I mode, J mode_extension, K copyright,
//   L original/home, M emphasis.

#include "mp3/mpeg/mpeg.hpp"

namespace brumo::mpeg {

namespace {

// kbit/s by bitrate_index; index 0 is free format, 15 is forbidden.
// 11172-3 table in 2.4.2.3 (MPEG-1) and 13818-3 table in 2.4.2.3 (lower sampling frequencies).
constexpr std::uint16_t bitrates_mpeg1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // layer III
};
constexpr std::uint16_t bitrates_mpeg2[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // layers II and III
};
// Hz by sampling_frequency; index 3 is reserved.
constexpr std::uint32_t sample_rates[3][3] = {
    {44100, 48000, 32000}, // MPEG-1
    {22050, 24000, 16000}, // MPEG-2
    {11025, 12000, 8000},  // MPEG-2.5
};

} // namespace

std::uint32_t FrameHeader::side_info_size() const {
    // 11172-3 2.4.1.7 and 13818-3 2.4.1.7: Layer III side information.
    if (layer != Layer::III) {
        return 0;
    }
    bool mono = channel_mode == ChannelMode::Mono;
    if (version == Version::Mpeg1) {
        return mono ? 17 : 32;
    }
    return mono ? 9 : 17;
}

std::uint32_t FrameHeader::xing_offset() const {
    return 4 + (crc_protected ? 2 : 0) + side_info_size();
}

std::expected<FrameHeader, HeaderError> decode_frame_header(std::uint32_t bits) {
    if ((bits & 0xFFE00000u) != 0xFFE00000u) {
        return std::unexpected(HeaderError::NoSync);
    }
    FrameHeader h;
    switch ((bits >> 19) & 3) {
    case 0:
        h.version = Version::Mpeg25;
        break;
    case 1:
        return std::unexpected(HeaderError::ReservedVersion);
    case 2:
        h.version = Version::Mpeg2;
        break;
    default:
        h.version = Version::Mpeg1;
        break;
    }
    switch ((bits >> 17) & 3) {
    case 0:
        return std::unexpected(HeaderError::ReservedLayer);
    case 1:
        h.layer = Layer::III;
        break;
    case 2:
        h.layer = Layer::II;
        break;
    default:
        h.layer = Layer::I;
        break;
    }
    h.crc_protected = ((bits >> 16) & 1) == 0;
    h.bitrate_index = static_cast<std::uint8_t>((bits >> 12) & 15);
    if (h.bitrate_index == 15) {
        return std::unexpected(HeaderError::BadBitrate);
    }
    if (h.bitrate_index == 0) {
        return std::unexpected(HeaderError::FreeFormat);
    }
    h.sample_rate_index = static_cast<std::uint8_t>((bits >> 10) & 3);
    if (h.sample_rate_index == 3) {
        return std::unexpected(HeaderError::ReservedSampleRate);
    }
    h.padding = ((bits >> 9) & 1) != 0;
    h.channel_mode = static_cast<ChannelMode>((bits >> 6) & 3);

    int layer_row = static_cast<int>(h.layer) - 1;
    if (h.version == Version::Mpeg1) {
        h.bitrate_kbps = bitrates_mpeg1[layer_row][h.bitrate_index];
    } else {
        h.bitrate_kbps = bitrates_mpeg2[layer_row == 0 ? 0 : 1][h.bitrate_index];
    }
    h.sample_rate = sample_rates[static_cast<int>(h.version)][h.sample_rate_index];

    // 11172-3 2.4.3.1 and 13818-3 2.4.3.1: a layer I slot is 4 bytes, 12 slots per 384 samples
    // per bit rate unit; layers II and III have 1-byte slots, and Layer III at the lower
    // sampling frequencies carries 576 samples, so half the bytes of MPEG-1's 1152.
    std::uint64_t bps = std::uint64_t{h.bitrate_kbps} * 1000;
    switch (h.layer) {
    case Layer::I:
        h.samples_per_frame = 384;
        h.frame_length =
            static_cast<std::uint32_t>((12 * bps / h.sample_rate + (h.padding ? 1 : 0)) * 4);
        break;
    case Layer::II:
        h.samples_per_frame = 1152;
        h.frame_length =
            static_cast<std::uint32_t>(144 * bps / h.sample_rate + (h.padding ? 1 : 0));
        break;
    case Layer::III: {
        bool mpeg1 = h.version == Version::Mpeg1;
        h.samples_per_frame = mpeg1 ? 1152 : 576;
        h.frame_length = static_cast<std::uint32_t>((mpeg1 ? 144 : 72) * bps / h.sample_rate +
                                                    (h.padding ? 1 : 0));
        break;
    }
    }
    return h;
}

std::optional<FrameHeader> parse_frame_header(std::span<const std::uint8_t> four_bytes) {
    if (four_bytes.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t{four_bytes[0]} << 24 | std::uint32_t{four_bytes[1]} << 16 |
                         std::uint32_t{four_bytes[2]} << 8 | four_bytes[3];
    auto header = decode_frame_header(bits);
    if (!header) {
        return std::nullopt;
    }
    return *header;
}

} // namespace brumo::mpeg
