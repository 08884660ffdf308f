/*
 * Checks the decoding of single frame headers, of the Xing or Info block inside a first frame, and
 * of tag lengths. Header tests start from 32-bit constants: decode_frame_header takes the number
 * and tells the reason for a refusal, while parse_frame_header takes bytes in file order.
 * parse_xing needs a header parsed beforehand, because version, layer, channel mode and CRC decide
 * where the block lies. Part of the expected values is written out by hand, and part comes from
 * the fixture builder, whose frames and tags are also the input of the later tests.
 */
#include "mp3/mpeg/mpeg.hpp"
#include "support/mpeg_builder.hpp"

#include <gtest/gtest.h>

using namespace brumo::mpeg;
namespace build = brumo::test::mpeg;

namespace {

// Highest byte first, as a header lies in the file: 0xFFFB9000 becomes FF FB 90 00. Each cast
// keeps only the low 8 bits.
std::vector<std::uint8_t> be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

} // namespace

TEST(FrameHeader, DecodesTheStandardTables) {
    struct Case {
        std::uint32_t bits;
        Version version;
        Layer layer;
        std::uint32_t kbps, rate, samples, length;
    };
    // Lengths: layer I (12 * bps / rate + pad) * 4; layers II and III 144 * bps / rate + pad,
    // Layer III at the lower rates 72 * bps / rate + pad.
    const Case cases[] = {
        {0xFFFB9000, Version::Mpeg1, Layer::III, 128, 44100, 1152, 417},
        {0xFFFB9200, Version::Mpeg1, Layer::III, 128, 44100, 1152, 418}, // padded
        {0xFFFB9400, Version::Mpeg1, Layer::III, 128, 48000, 1152, 384},
        {0xFFFB9800, Version::Mpeg1, Layer::III, 128, 32000, 1152, 576},
        {0xFFFB1000, Version::Mpeg1, Layer::III, 32, 44100, 1152, 104},
        {0xFFFBE000, Version::Mpeg1, Layer::III, 320, 44100, 1152, 1044},
        {0xFFFD9000, Version::Mpeg1, Layer::II, 160, 44100, 1152, 522},
        {0xFFFDE400, Version::Mpeg1, Layer::II, 384, 48000, 1152, 1152},
        {0xFFFF9000, Version::Mpeg1, Layer::I, 288, 44100, 384, 312},
        {0xFFFF9200, Version::Mpeg1, Layer::I, 288, 44100, 384, 316}, // padded: one 4-byte slot
        {0xFFFFE400, Version::Mpeg1, Layer::I, 448, 48000, 384, 448},
        {0xFFF38000, Version::Mpeg2, Layer::III, 64, 22050, 576, 208},
        {0xFFF31400, Version::Mpeg2, Layer::III, 8, 24000, 576, 24},
        {0xFFF3E800, Version::Mpeg2, Layer::III, 160, 16000, 576, 720},
        {0xFFF59000, Version::Mpeg2, Layer::II, 80, 22050, 1152, 522},
        {0xFFF79000, Version::Mpeg2, Layer::I, 144, 22050, 384, 312},
        {0xFFE34000, Version::Mpeg25, Layer::III, 32, 11025, 576, 208},
        {0xFFE34800, Version::Mpeg25, Layer::III, 32, 8000, 576, 288},
        {0xFFE31400, Version::Mpeg25, Layer::III, 8, 12000, 576, 48},
    };
    for (const Case& c : cases) {
        auto h = parse_frame_header(be32(c.bits));
        ASSERT_TRUE(h.has_value()) << std::hex << c.bits;
        EXPECT_EQ(h->version, c.version) << std::hex << c.bits;
        EXPECT_EQ(h->layer, c.layer) << std::hex << c.bits;
        EXPECT_EQ(h->bitrate_kbps, c.kbps) << std::hex << c.bits;
        EXPECT_EQ(h->sample_rate, c.rate) << std::hex << c.bits;
        EXPECT_EQ(h->samples_per_frame, c.samples) << std::hex << c.bits;
        EXPECT_EQ(h->frame_length, c.length) << std::hex << c.bits;
    }
}

TEST(FrameHeader, ReadsProtectionChannelModeAndTheSideInformationSize) {
    // The protection bit is inverted: FA has it clear, which means a CRC is present, and FB has it
    // set. The Xing offset is the header, 2 bytes of CRC and the side information, 38 in all.
    auto crc = parse_frame_header(be32(0xFFFA9000)).value();
    EXPECT_TRUE(crc.crc_protected);
    EXPECT_EQ(crc.xing_offset(), 4u + 2 + 32);
    // The top two bits of the last byte hold the channel mode: C0 is 11 for mono, 40 is 01 for
    // joint stereo.
    auto mono = parse_frame_header(be32(0xFFFB90C0)).value();
    EXPECT_FALSE(mono.crc_protected);
    EXPECT_EQ(mono.channel_mode, ChannelMode::Mono);
    EXPECT_EQ(mono.side_info_size(), 17u);
    auto joint = parse_frame_header(be32(0xFFFB9040)).value();
    EXPECT_EQ(joint.channel_mode, ChannelMode::JointStereo);
    EXPECT_EQ(joint.side_info_size(), 32u);
    EXPECT_EQ(parse_frame_header(be32(0xFFF380C0))->side_info_size(), 9u);  // MPEG-2 mono
    EXPECT_EQ(parse_frame_header(be32(0xFFF38000))->side_info_size(), 17u); // MPEG-2 stereo
    EXPECT_EQ(parse_frame_header(be32(0xFFFD9000))->side_info_size(), 0u);  // layer II
}

TEST(FrameHeader, RefusesReservedAndFreeFormatHeaders) {
    struct Case {
        std::uint32_t bits;
        HeaderError error;
    };
    // Every entry breaks one field and leaves the others valid, so the expected error does not
    // depend on the order of the checks. The sync is 11 bits long: 7F lacks the first of them, and
    // 1B lacks the three in the second byte.
    const Case cases[] = {
        {0x7FFB9000, HeaderError::NoSync},
        {0xFF1B9000, HeaderError::NoSync},
        {0xFFEB9000, HeaderError::ReservedVersion}, // version bits 01
        {0xFFF99000, HeaderError::ReservedLayer},   // layer bits 00
        {0xFFFBF000, HeaderError::BadBitrate},      // index 15
        {0xFFFB0000, HeaderError::FreeFormat},      // index 0
        {0xFFFB0200, HeaderError::FreeFormat},      // with padding, still no length
        {0xFFFB9C00, HeaderError::ReservedSampleRate},
    };
    for (const Case& c : cases) {
        auto h = decode_frame_header(c.bits);
        ASSERT_FALSE(h.has_value()) << std::hex << c.bits;
        EXPECT_EQ(h.error(), c.error) << std::hex << c.bits;
        EXPECT_FALSE(parse_frame_header(be32(c.bits)).has_value());
    }
    // The start of a valid header, refused only because the fourth byte is missing.
    const std::uint8_t three[] = {0xFF, 0xFB, 0x90};
    EXPECT_FALSE(parse_frame_header(three).has_value());
}

TEST(FrameHeader, AgreesWithTheFixtureBuilderOnEveryCombination) {
    // Two independent encodings of the same tables must agree everywhere.
    const int versions[] = {1, 2, 25};
    // Each row holds indexes 1 to 14. Index 0 is free format and 15 is refused, so neither has a
    // rate to compare.
    const std::vector<int> mpeg1_rates[3] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    // MPEG-2 and MPEG-2.5 share these rows: the first is for Layer I, the second serves Layers II
    // and III alike.
    const std::vector<int> mpeg2_rates[2] = {
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    int checked = 0;
    for (int version : versions) {
        // The sampling frequencies halve with each version: 44100, 22050, 11025.
        int base = version == 1 ? 44100 : version == 2 ? 22050 : 11025;
        int second = version == 1 ? 48000 : version == 2 ? 24000 : 12000;
        int third = version == 1 ? 32000 : version == 2 ? 16000 : 8000;
        for (int layer = 1; layer <= 3; ++layer) {
            const auto& rates =
                version == 1 ? mpeg1_rates[layer - 1] : mpeg2_rates[layer == 1 ? 0 : 1];
            for (int kbps : rates) {
                for (int rate : {base, second, third}) {
                    for (bool padding : {false, true}) {
                        build::FrameSpec spec{version, layer, kbps, rate, padding};
                        auto h = decode_frame_header(build::header_bits(spec));
                        ASSERT_TRUE(h.has_value());
                        EXPECT_EQ(h->bitrate_kbps, static_cast<std::uint32_t>(kbps));
                        EXPECT_EQ(h->sample_rate, static_cast<std::uint32_t>(rate));
                        EXPECT_EQ(h->frame_length, build::frame_length(spec));
                        EXPECT_EQ(h->samples_per_frame,
                                  static_cast<std::uint32_t>(build::samples_per_frame(spec)));
                        EXPECT_EQ(h->padding, padding);
                        ++checked;
                    }
                }
            }
        }
    }
    // 756 combinations. The count shows that no loop was cut short or ran over an empty list.
    EXPECT_EQ(checked, 3 * 3 * 14 * 3 * 2);
}

TEST(Xing, IsFoundAfterTheSideInformation) {
    const build::FrameSpec specs[] = {
        {1, 3, 128, 44100},                     // MPEG-1 stereo: offset 36
        {1, 3, 128, 44100, false, true},        // MPEG-1 mono: 21
        {2, 3, 64, 22050},                      // MPEG-2 stereo: 21
        {25, 3, 32, 11025, false, true},        // MPEG-2.5 mono: 13
        {1, 3, 128, 44100, false, false, true}, // with CRC: 38
    };
    for (const auto& spec : specs) {
        auto frame = build::xing_frame(spec, 1234);
        // The header comes from the same frame, since parse_xing takes the block's offset from it.
        // For MPEG-1 stereo that is 4 + 32 = 36, and a CRC moves it to 38.
        auto header = parse_frame_header(frame).value();
        auto xing = parse_xing(frame, header);
        ASSERT_TRUE(xing.has_value()) << spec.version << " mono " << spec.mono;
        EXPECT_FALSE(xing->is_info);
        EXPECT_EQ(xing->frames, 1234u);
        EXPECT_EQ(xing->bytes, 123456u);
    }
}

TEST(Xing, TellsInfoFromXingAndReadsTheFlags) {
    build::FrameSpec spec;
    auto info = build::xing_frame(spec, 99, true);
    // This header serves for the other frames of this test too, as they are built from the same
    // spec.
    auto header = parse_frame_header(info).value();
    EXPECT_TRUE(parse_xing(info, header)->is_info);
    auto no_count = build::xing_frame(spec, std::nullopt);
    auto without = parse_xing(no_count, header);
    ASSERT_TRUE(without.has_value());
    // A count that is not flagged must be absent, not zero. The byte count then follows the flags
    // directly, 4 bytes earlier than usual, and must still be read correctly.
    EXPECT_FALSE(without->frames.has_value());
    EXPECT_EQ(without->bytes, 123456u);

    // Cut before the frame count it announces, or not a Xing frame at all.
    auto frame = build::xing_frame(spec, 99);
    // The block starts at 36 with 4 bytes of name and 4 of flags, so the frame count fills bytes 8
    // to 11 of it. Ten bytes split the count, twelve hold it whole. The byte count is missing in
    // the second cut, and the block is accepted all the same.
    EXPECT_FALSE(parse_xing(std::span(frame).first(36 + 10), header).has_value());
    EXPECT_TRUE(parse_xing(std::span(frame).first(36 + 12), header).has_value());
    EXPECT_FALSE(parse_xing(build::frame(spec), header).has_value());
    build::FrameSpec layer2{1, 2, 160, 44100};
    // The bytes do hold a Xing block, but the header passed with them is Layer II, and that alone
    // must lead to a refusal.
    EXPECT_FALSE(parse_xing(frame, parse_frame_header(build::frame(layer2)).value()).has_value());
}

TEST(TagLength, CoversEveryTagKind) {
    // The length covers the whole tag, not just the size it announces: 10 bytes of header + 100,
    // and a version 2.4 footer adds another 10.
    EXPECT_EQ(tag_length_at(build::id3v2_tag(100)), 110u);
    EXPECT_EQ(tag_length_at(build::id3v2_tag(100, 4, true)), 120u); // with footer
    EXPECT_EQ(tag_length_at(build::id3v2_tag(100, 3)), 110u);
    auto v23_with_flag = build::id3v2_tag(100, 3);
    v23_with_flag[5] = 0x10; // not a footer flag before version 2.4
    EXPECT_EQ(tag_length_at(v23_with_flag), 110u);
    EXPECT_EQ(tag_length_at(build::id3v1_tag()), 128u);
    // Header, items and footer. The result must include the header, or the reader would land 32
    // bytes before the tag's end.
    EXPECT_EQ(tag_length_at(build::ape_tag(50)), 32u + 50 + 32);
    EXPECT_EQ(tag_length_at(build::ape_tag(0, false)), 32u); // a lone footer

    auto bad_size = build::id3v2_tag(100);
    // Bytes 6 to 9 hold the size with 7 bits in each, so a set high bit makes it invalid. The
    // result 0 means that no tag starts here.
    bad_size[8] = 0x80; // not synchsafe
    EXPECT_EQ(tag_length_at(bad_size), 0u);
    const std::uint8_t short_id3[] = {'I', 'D', '3', 4, 0};
    EXPECT_EQ(tag_length_at(short_id3), 0u);
    // Ten bytes, enough for a full header, so only the wrong name can be the cause of the 0.
    const std::uint8_t other[] = {'I', 'D', '4', 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(tag_length_at(other), 0u);
    auto ape = build::ape_tag(10);
    // An APE header takes 32 bytes, so 20 are too few to read the tag's size, even though its name
    // is there.
    EXPECT_EQ(tag_length_at(std::span(ape).first(20)), 0u);
}
