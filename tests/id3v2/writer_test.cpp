// render_tag: the bytes of a version 2.4 tag, the refusals, and round trips through the reader.

#include "id3_test_util.hpp"

#include <gtest/gtest.h>

namespace brumo::test::id3 {
namespace {

using namespace std::string_literals;
using id3v2::Encoding;
using id3v2::Frame;

// The expectation is non-fatal because a function that returns a value cannot use ASSERT. The
// streamed text is evaluated only on failure, so error() is not asked of a result that holds
// bytes. After a failure the caller gets an empty byte string, which then fails its own comparison
// too.
Bytes render(const id3v2::Tag& tag) {
    auto bytes = id3v2::render_tag(tag);
    EXPECT_TRUE(bytes) << id3v2::error_text(bytes.error());
    return bytes ? Bytes(*bytes) : Bytes{};
}

TEST(Id3v2Writer, an_empty_tag_is_a_bare_version_2_4_header) {
    // The s suffix keeps the zero bytes, where a plain literal would end at the first one. The
    // last four bytes are the tag size, which does not count the ten-byte header and so is zero
    // here.
    EXPECT_EQ(render(id3v2::Tag{}), bytes("ID3\x04\x00\x00\x00\x00\x00\x00"s));
}

TEST(Id3v2Writer, writes_set_frames_as_utf8_without_terminator_or_padding) {
    id3v2::Tag tag;
    // Empty text still yields a frame: its body is the encoding byte alone, hence size 1 below.
    tag.set_text("TIT2", "");
    // The zero byte separates two values and is written as it stands, giving the four-byte body 3,
    // 'A', 0, 'B'.
    tag.set_text("TPE1", "A\0B"s);
    tag.set_text("TYER", "0005");
    // The tag size is the sum of three frames, each a ten-byte header plus its body: 11 + 14 + 15
    // = 40. Nothing follows the last frame, so padding or a text terminator would break the
    // comparison.
    Bytes expected = concat({bytes("ID3\x04\x00\x00"s),
                             synchsafe(10 + 1 + 10 + 4 + 10 + 5),
                             bytes("TIT2"),
                             synchsafe(1),
                             {0, 0},
                             {3},
                             bytes("TPE1"),
                             synchsafe(4),
                             {0, 0},
                             {3, 'A', 0, 'B'},
                             bytes("TYER"),
                             synchsafe(5),
                             {0, 0},
                             {3},
                             bytes("0005")});
    EXPECT_EQ(render(tag), expected);
}

TEST(Id3v2Writer, converts_a_version_2_3_tag_keeping_frame_order_ids_and_encodings) {
    Bytes picture = fake_audio(300);
    Bytes file = TagBuilder(3)
                     .frame("TIT2", text_body(0, bytes("Old")))
                     .frame("TPE1", text_body(1, utf16le_bom(u"A/B")))
                     .frame("TYER", text_body(0, bytes("1999")))
                     .frame("APIC", apic_body(0, "image/jpeg", 3, {0}, picture))
                     .frame("PRIV", bytes("owner\0data"s), 0x40, 0) // file alter preservation
                     .padding(100)
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    // Setting the text replaces the old TIT2 and puts the new frame last. The expected bytes
    // therefore start with TPE1 and end with TIT2, now in UTF-8 (encoding byte 3) instead of the
    // encoding 0 it was read with.
    tag->set_text("TIT2", "New");
    Bytes out = render(*tag);

    // The slash in the 2.3 text separates two values. They are written back in the same encoding,
    // with a two-byte zero between them and a byte order mark in front of each.
    Bytes tpe1_body = concat({{1}, utf16le_bom(u"A"), {0, 0}, utf16le_bom(u"B")});
    Bytes apic = apic_body(0, "image/jpeg", 3, {0}, picture);
    // TYER keeps its 2.3 ID and its encoding. The PRIV flag read as 0x40 is expected as 0x20,
    // because version 2.4 stores the same flag one bit lower; copying the byte would change its
    // meaning.
    Bytes expected_frames = concat({
        bytes("TPE1"), synchsafe(static_cast<std::uint32_t>(tpe1_body.size())),
        {0, 0},        tpe1_body,
        bytes("TYER"), synchsafe(5),
        {0, 0},        text_body(0, bytes("1999")),
        bytes("APIC"), synchsafe(static_cast<std::uint32_t>(apic.size())),
        {0, 0},        apic,
        bytes("PRIV"), synchsafe(10),
        {0x20, 0},     bytes("owner\0data"s),
        bytes("TIT2"), synchsafe(4),
        {0, 0},        text_body(3, bytes("New")),
    });
    // The size in the header covers the frames alone, so the 100 bytes of padding in the source
    // must not reappear.
    EXPECT_EQ(out, concat({bytes("ID3\x04\x00\x00"s),
                           synchsafe(static_cast<std::uint32_t>(expected_frames.size())),
                           expected_frames}));
}

TEST(Id3v2Writer, leaves_out_frames_marked_for_discarding_when_the_tag_changes) {
    Bytes file = TagBuilder(4)
                     .frame("TIT2", text_body(3, bytes("T")))
                     .frame("PRIV", bytes("x"), 0x40, 0) // tag alter preservation (2.4 bit)
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    // Both frames survive reading, so the one missing afterwards was dropped by render_tag and not
    // by the first read.
    ASSERT_EQ(tag->frames().size(), 2u);
    auto back = read(render(*tag));
    ASSERT_TRUE(back);
    EXPECT_EQ(ids(*back), std::vector<std::string>{"TIT2"});
}

TEST(Id3v2Writer, refuses_frames_it_cannot_write_as_valid_id3) {
    struct Case {
        Frame frame;
        std::string expected;
    };
    // The rows cover an ID of the wrong length, an ID whose content is of another kind, an ID in
    // lower case, text the chosen encoding cannot hold, and a two-letter language. TXXX with plain
    // text is refused because that ID goes with ExtendedTextContent, as in the round trip test
    // below.
    const Case cases[] = {
        {{"TT2", id3v2::TextContent{std::nullopt, "x"}},
         "InvalidInput: Frame ID must be 4 bytes long"},
        {{"PICTURE", id3v2::UnknownContent{}}, "InvalidInput: Frame ID must be 4 bytes long"},
        {{"APIC", id3v2::TextContent{std::nullopt, "x"}},
         "InvalidInput: Frame with ID APIC and content type Text can not be written as valid ID3"},
        {{"TIT2", id3v2::UnknownContent{{1, 2}}},
         "InvalidInput: Frame with ID TIT2 and content type Unknown can not be written as valid "
         "ID3"},
        {{"COMM", id3v2::LyricsContent{}},
         "InvalidInput: Frame with ID COMM and content type Lyrics can not be written as valid "
         "ID3"},
        {{"TXXX", id3v2::TextContent{}},
         "InvalidInput: Frame with ID TXXX and content type Text can not be written as valid ID3"},
        {{"tit2", id3v2::UnknownContent{}},
         "InvalidInput: Frame ID tit2 is not made of A-Z and 0-9"},
        {{"TIT2", id3v2::TextContent{Encoding::Latin1, u8(u8"日本")}},
         "InvalidInput: text cannot be written in ISO-8859-1 encoding"},
        {{"COMM", id3v2::CommentContent{Encoding::Utf8, "en", "", "x"}},
         "InvalidInput: the language must be 3 characters long"},
    };
    for (const Case& c : cases) {
        id3v2::Tag tag;
        // Adding the frame directly bypasses set_text, so the refusal has to come from render_tag
        // itself.
        tag.frames().push_back(c.frame);
        auto r = id3v2::render_tag(tag);
        // This must stop the test on success, since error() on the next line needs a result that
        // failed.
        ASSERT_FALSE(r) << c.expected;
        EXPECT_EQ(id3v2::error_text(r.error()), c.expected);
    }
}

TEST(Id3v2Writer, refuses_a_tag_read_without_its_picture_data) {
    Bytes file =
        TagBuilder(4).frame("APIC", apic_body(0, "image/png", 3, {0}, fake_audio(10))).build();
    auto tag = read(file, {.picture_data = false});
    ASSERT_TRUE(tag);
    // Rendering has to fail here: writing the tag would replace a complete picture with one that
    // has lost its data.
    auto r = id3v2::render_tag(*tag);
    ASSERT_FALSE(r);
    EXPECT_EQ(id3v2::error_text(r.error()),
              "InvalidInput: the tag was read without its picture data");
    // Without pictures nothing is missing.
    auto plain = read(TagBuilder(4).frame("TIT2", text_body(3, bytes("T"))).build(),
                      {.picture_data = false});
    ASSERT_TRUE(plain);
    // The read option alone does not block writing. The tag counts as incomplete only when a
    // picture was really left out, so the same option on a tag with just TIT2 still renders.
    EXPECT_FALSE(plain->picture_data_omitted());
    EXPECT_TRUE(id3v2::render_tag(*plain));
}

TEST(Id3v2Writer, every_kind_of_frame_round_trips_through_the_reader_in_every_encoding) {
    id3v2::Tag tag;
    auto& f = tag.frames();
    for (Encoding e : {Encoding::Latin1, Encoding::Utf16, Encoding::Utf16Be, Encoding::Utf8}) {
        // The number of the encoding goes into the texts, so frames with the same ID differ
        // between the four passes and a mix-up of order or content shows. The accented letters
        // used in this loop all exist in Latin-1, the narrowest of the encodings.
        std::string t = "v" + std::to_string(static_cast<int>(e));
        f.push_back({"TIT2", id3v2::TextContent{e, t + u8(u8" Café\0two"s)}});
        f.push_back({"TXXX", id3v2::ExtendedTextContent{e, t + "desc", u8(u8"välue")}});
        f.push_back({"WXXX", id3v2::ExtendedLinkContent{e, t + "link", "http://x.example/"}});
        f.push_back({"COMM", id3v2::CommentContent{e, "eng", t, u8(u8"line 1\nline ÿ")}});
        f.push_back({"USLT", id3v2::LyricsContent{e, "jpn", t, "la la"}});
        f.push_back(
            {"APIC", id3v2::PictureContent{
                         e, {"image/png", static_cast<std::uint8_t>(e), t, fake_audio(64)}}});
    }
    // With no encoding given the writer chooses one, and these characters do not fit in Latin-1.
    f.push_back({"TIT3", id3v2::TextContent{std::nullopt, u8(u8"日本語")}});
    // Two frames with the same ID must both come back, in this order.
    f.push_back({"WOAR", id3v2::LinkContent{"http://artist.example/"}});
    f.push_back({"WOAR", id3v2::LinkContent{"http://other.example/"}});
    f.push_back({"PRIV", id3v2::UnknownContent{bytes("owner\0\xff\x00"s)}, false, true, true});
    auto back = read(render(tag));
    ASSERT_TRUE(back) << id3v2::error_text(back.error());
    EXPECT_EQ(back->version(), 4);
    // Equal counts are required before the loop, which uses one index for both lists.
    ASSERT_EQ(back->frames().size(), tag.frames().size());
    for (std::size_t i = 0; i < tag.frames().size(); ++i) {
        // A copy, so that the encoding can be filled in below without changing the tag.
        Frame expected = tag.frames()[i];
        if (auto* text = std::get_if<id3v2::TextContent>(&expected.content);
            text && !text->encoding) {
            text->encoding =
                Encoding::Utf8; // a set frame comes back as the UTF-8 it was written in
        }
        EXPECT_EQ(back->frames()[i], expected) << i << " " << expected.id;
    }
}

} // namespace
} // namespace brumo::test::id3
