// The structures below the frames, each parsed and rendered: integers, text encodings,
// unsynchronisation, compression, tag and frame headers.

#include "id3_test_util.hpp"
#include "mp3/id3v2/compression.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame_header.hpp"
#include "mp3/id3v2/header.hpp"
#include "mp3/id3v2/text_encoding.hpp"
#include "mp3/id3v2/unsynchronisation.hpp"

#include <gtest/gtest.h>

namespace brumo::test::id3 {
namespace {

using namespace id3v2::detail;
using namespace std::string_literals;
using id3v2::Encoding;

// Exercises the functions under the frame level directly, without building a tag. Values go
// through a writing function and back through its reading counterpart. Because a mistake shared by
// both sides would cancel out, the bytes in between are also compared with literals or with the
// test helpers synchsafe, unsynchronise, be24 and be32. The writers append to the vector they are
// given, so a test that reuses one clears it first.
TEST(Id3v2Fields, synchsafe_integers_round_trip_and_match_the_standard_example) {
    // ID3v2.4 section 6.2: 255 ($00 00 00 FF) is stored as $00 00 01 7F.
    std::vector<std::uint8_t> out;
    put_synchsafe32(out, 255);
    EXPECT_EQ(out, (Bytes{0x00, 0x00, 0x01, 0x7F}));
    for (std::uint32_t v : {0u, 1u, 127u, 128u, 16383u, 16384u, 123456789u, max_synchsafe32}) {
        out.clear();
        put_synchsafe32(out, v);
        EXPECT_TRUE(is_synchsafe(out));
        EXPECT_EQ(synchsafe_uint(out), v);
        EXPECT_EQ(Bytes(out), synchsafe(v));
    }
    EXPECT_FALSE(is_synchsafe(Bytes{0x00, 0x00, 0x8C, 0xEA}));
}

TEST(Id3v2Fields, every_encoding_round_trips_texts_with_several_values) {
    // The s suffix makes a std::string of the full length, where a plain literal would end at its
    // first NUL. "A\0\0B" has an empty value in the middle, which must not be lost.
    const std::string texts[] = {"", "plain", u8(u8"Café ÿ"), "A\0B"s, "A\0\0B"s};
    // None of these texts fits in Latin-1. The emoji and U+10FFFF also lie above U+FFFF and so
    // need surrogate pairs in UTF-16.
    const std::string wide[] = {u8(u8"日本語 😀"), u8(u8"\u00A0\uFFFD\U0010FFFF")};
    for (Encoding e : {Encoding::Latin1, Encoding::Utf16, Encoding::Utf16Be, Encoding::Utf8}) {
        for (const std::string& t : texts) {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(encode_text(t, e, bytes));
            auto back = decode_text(bytes, e);
            ASSERT_TRUE(back) << int(e);
            EXPECT_EQ(*back, t) << int(e);
        }
        for (const std::string& t : wide) {
            std::vector<std::uint8_t> bytes;
            auto encoded = encode_text(t, e, bytes);
            if (e == Encoding::Latin1) {
                ASSERT_FALSE(encoded);
                EXPECT_EQ(id3v2::error_text(encoded.error()),
                          "InvalidInput: text cannot be written in ISO-8859-1 encoding");
                continue;
            }
            ASSERT_TRUE(encoded);
            EXPECT_EQ(decode_text(bytes, e), t);
        }
    }
}

TEST(Id3v2Fields, utf16_with_bom_gives_each_value_its_own_bom) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encode_text("A\0B"s, Encoding::Utf16, bytes));
    // FF FE is the little-endian byte order mark, 41 00 the letter A and 00 00 the separator. Then
    // comes a second mark before B. No terminator follows the last value.
    EXPECT_EQ(Bytes(bytes), (Bytes{0xFF, 0xFE, 'A', 0, 0, 0, 0xFF, 0xFE, 'B', 0}));
    bytes.clear();
    // Even an empty text gets its mark.
    ASSERT_TRUE(encode_text("", Encoding::Utf16, bytes));
    EXPECT_EQ(Bytes(bytes), (Bytes{0xFF, 0xFE}));
}

TEST(Id3v2Fields, the_writer_refuses_text_that_is_not_utf8) {
    std::vector<std::uint8_t> bytes;
    // C3 opens a two-byte sequence and nothing follows it.
    auto r = encode_text("\xC3", Encoding::Utf8, bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(id3v2::error_text(r.error()), "InvalidInput: text is not valid UTF-8");
}

TEST(Id3v2Fields, terminated_strings_round_trip_in_every_encoding) {
    for (Encoding e : {Encoding::Latin1, Encoding::Utf16, Encoding::Utf16Be, Encoding::Utf8}) {
        std::vector<std::uint8_t> body;
        FieldWriter w(body);
        // The fields carry no lengths, so they must be read back in the order they were written.
        // The last one has no terminator and ends with the body.
        ASSERT_TRUE(w.terminated("desc", e));
        ASSERT_TRUE(w.terminated("", e));
        ASSERT_TRUE(w.text("rest", e));
        FieldReader r(body);
        EXPECT_EQ(r.terminated(e), "desc");
        EXPECT_EQ(r.terminated(e), "");
        EXPECT_EQ(r.text_to_end(e, TextEnd::TrimTrailingNuls), "rest");
    }
    // A UTF-16 terminator sits on an even offset: the 00 of "A" (41 00) and the next byte do not
    // make one.
    Bytes utf16 = {0xFF, 0xFE, 'A', 0x00, 0x00, 0x01, 0x00, 0x00};
    FieldReader r(utf16);
    EXPECT_EQ(r.terminated(Encoding::Utf16), u8(u8"A\u0100"));
}

TEST(Id3v2Fields, unsynchronisation_round_trips_and_leaves_no_false_sync) {
    Bytes samples[] = {
        {}, {0xFF}, {0xFF, 0x00}, {0xFF, 0xE0, 0xFF, 0xFF, 0x00, 0x12}, fake_audio(1000)};
    for (const Bytes& s : samples) {
        auto applied = apply_unsynchronisation(s);
        EXPECT_EQ(Bytes(applied), unsynchronise(s));
        // A false sync is FF followed by a byte whose top three bits are set. The bound is written
        // as i + 1 < size because size() - 1 would wrap round for the empty sample.
        for (std::size_t i = 0; i + 1 < applied.size(); ++i) {
            EXPECT_FALSE(applied[i] == 0xFF && (applied[i + 1] & 0xE0) == 0xE0);
        }
        // The sample FF 00 shows why a real zero after FF also needs one inserted: it has to be
        // stored as FF 00 00, or removal would take the zero that belongs to the data.
        EXPECT_EQ(Bytes(remove_unsynchronisation(applied)), s);
    }
}

TEST(Id3v2Fields, compression_round_trips) {
    Bytes data = fake_audio(100000);
    auto z = compress_frame(data);
    // An announced size of 0 does not stop the 100000 bytes from coming out: the announced size is
    // no limit on the output.
    auto back = decompress_frame(z, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(*back), data);
    auto truncated = decompress_frame(std::span(z).first(z.size() / 2), data.size());
    ASSERT_FALSE(truncated);
    EXPECT_EQ(id3v2::error_text(truncated.error()),
              "Parsing: compressed frame cannot be decompressed");
}

TEST(Id3v2Fields, tag_header_round_trips) {
    TagHeader h{4, 0, 0x00, 1234567};
    auto rendered = render_header(h);
    EXPECT_EQ(Bytes(rendered), concat({bytes("ID3\x04\x00\x00"s), synchsafe(1234567)}));
    auto back = parse_header(rendered);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->major, 4);
    EXPECT_EQ(back->size, 1234567u);
    // The size field leaves out the header, so the total is 1234567 + 10.
    EXPECT_EQ(back->total_size(), 1234577u);
    // Two headers that must be rejected: a major version of FF, and a size with the byte 80, whose
    // top bit may not be set in a synchsafe number.
    EXPECT_FALSE(parse_header(bytes("ID3\xff\x00\x00\x00\x00\x00\x00"s)));
    EXPECT_FALSE(parse_header(bytes("ID3\x04\x00\x00\x00\x00\x80\x00"s)));
    // Any revision byte: readers of version 2.4 take the tags of later revisions.
    auto revision = parse_header(bytes("ID3\x04\xff\x00\x00\x00\x00\x05"s));
    ASSERT_TRUE(revision);
    EXPECT_EQ(revision->total_size(), 15u);
}

TEST(Id3v2Fields, frame_header_round_trips_with_its_status_flags) {
    std::vector<std::uint8_t> out;
    FrameFlags flags;
    flags.file_alter_preservation = true;
    flags.read_only = true;
    render_frame_header(out, "TIT2", 300, flags);
    // Of the flag byte 30, the bit 20 is file_alter_preservation and 10 is read_only.
    EXPECT_EQ(Bytes(out), concat({bytes("TIT2"), synchsafe(300), {0x30, 0x00}}));
    auto h = parse_frame_header(out, 4, SizeForm::Synchsafe);
    EXPECT_EQ(h.id, "TIT2");
    EXPECT_EQ(h.size, 300u);
    EXPECT_TRUE(h.flags.file_alter_preservation);
    EXPECT_TRUE(h.flags.read_only);
    EXPECT_FALSE(h.flags.tag_alter_preservation);
    // Version 2.3 keeps its flags elsewhere and its size plain.
    auto v23 = parse_frame_header(concat({bytes("APIC"), be32(300), {0x80, 0xE0}}), 3,
                                  SizeForm::Synchsafe);
    // 300 is stored as 00 00 01 2C, which would read as 172 if taken as synchsafe. The SizeForm
    // argument therefore has no effect for version 2.3.
    EXPECT_EQ(v23.size, 300u);
    EXPECT_TRUE(v23.flags.tag_alter_preservation);
    // The second flag byte E0 combines 80 for compression, 40 for encryption and 20 for grouping.
    EXPECT_TRUE(v23.flags.compression && v23.flags.encryption && v23.flags.grouping);
    // A version 2.2 header is six bytes, a three-letter id and a plain three-byte size, with no
    // flags. 70000 is stored as 01 11 70.
    auto v22 = parse_frame_header(concat({bytes("TT2"), be24(70000)}), 2, SizeForm::Synchsafe);
    EXPECT_EQ(v22.id, "TT2");
    EXPECT_EQ(v22.size, 70000u);
}

} // namespace
} // namespace brumo::test::id3
