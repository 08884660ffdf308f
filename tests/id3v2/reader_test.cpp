// The reader: where a tag is found, what each version's frames decode to, the order rule, and
// every failure with its whole text.

#include "id3_test_util.hpp"
#include "mp3/id3v2/compression.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <gtest/gtest.h>

namespace brumo::test::id3 {
namespace {

using namespace std::string_literals;
using id3v2::ErrorKind;

// Builds tags byte by byte with TagBuilder, reads them through read() from memory, and compares
// frames, values or whole failure texts. Many tests are tables of cases run by one loop, so a new
// case is usually one more row. The sections follow the reader's work: finding the tag, decoding
// texts, dropping repeated frames, undoing unsynchronisation and compression, and refusing bad
// input; the last tests change a Tag in memory. Expected bytes come from test helpers, except that
// compressed bodies are made with the library's compress_frame. tag_with is the short form for a
// tag of a single frame.
Bytes tag_with(std::uint8_t major, std::string_view id, const Bytes& body) {
    return TagBuilder(major).frame(id, body).build();
}

// ---- where the tag is

TEST(Id3v2Reader, reports_no_tag_when_no_tag_header_starts_the_source) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The second case has 9 bytes, one fewer than a tag header. The ID3v1 case ends in the 128
    // bytes of such a tag, "TAG" and 125 more, which do not count as an ID3v2 tag. A chunk with
    // the right id but other contents is also NoTag and not a parsing failure.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than a header", bytes("ID3\x04\x00\x00\x00\x00\x00"s)},
        {"MPEG audio", fake_audio(100)},
        {"tag not at the start",
         concat({{0x00}, TagBuilder(4).frame("TIT2", text_body(3, bytes("x"))).build()})},
        {"only an ID3v1 tag", concat({fake_audio(50), bytes("TAG"), Bytes(125, 0x20)})},
        {"RIFF WAVE without ID3 chunk", riff_wave(std::nullopt)},
        {"AIFF without ID3 chunk", aiff(std::nullopt)},
        {"ID3 chunk without tag", riff_wave(bytes("not a tag at all"))},
    };
    for (const Case& c : cases) {
        auto tag = read(c.bytes);
        ASSERT_FALSE(tag) << c.name;
        EXPECT_EQ(tag.error().kind, ErrorKind::NoTag) << c.name;
        EXPECT_EQ(id3v2::error_text(tag.error()), "NoTag") << c.name;
    }
}

TEST(Id3v2Reader, reads_the_tag_from_the_id3_chunk_of_riff_wave_and_aiff_files) {
    Bytes tag = TagBuilder(3).frame("TIT2", text_body(0, bytes("in a chunk"))).build();
    // The chunk id is accepted in lower and upper case in RIFF files, and the tag keeps its own
    // version wherever it is found.
    for (const Bytes& file : {riff_wave(tag, "id3 "), riff_wave(tag, "ID3 "), aiff(tag)}) {
        auto read_back = read(file);
        ASSERT_TRUE(read_back) << id3v2::error_text(read_back.error());
        EXPECT_EQ(read_back->first_text("TIT2"), "in a chunk");
        EXPECT_EQ(read_back->version(), 3);
    }
}

TEST(Id3v2Reader, reads_only_the_tag_header_and_frames_it_needs_from_a_file) {
    // A tag with a 1 MB picture before 4 MB of audio: reading it never touches the audio, and
    // without picture data it does not read the picture either.
    Bytes picture(1 << 20, 0xAB);
    // TPE1 stands behind the picture on purpose: to reach it, the read without picture data has to
    // step over the megabyte and go on at the right offset.
    Bytes tag = TagBuilder(4)
                    .frame("TIT2", text_body(3, bytes("Title")))
                    .frame("APIC", apic_body(0, "image/jpeg", 3, {0x00}, picture))
                    .frame("TPE1", text_body(3, bytes("Artist")))
                    .build();
    TempDir dir;
    write_file(dir / "a.mp3", concat({tag, fake_audio(4 << 20)}));

    auto full_source = mp3::FileSource::open(dir / "a.mp3");
    ASSERT_TRUE(full_source);
    auto full = id3v2::read_tag(*full_source);
    ASSERT_TRUE(full);
    ASSERT_NE(full->first_picture(), nullptr);
    EXPECT_EQ(full->first_picture()->data, picture);
    // The source reads in blocks, so the count may go past the tag's size. Two blocks of slack
    // allow for that and are far less than the 4 MB of audio.
    EXPECT_LE(full_source->bytes_read(), tag.size() + 2 * mp3::FileSource::block_size);

    // A new source is opened because bytes_read() adds up over the life of a source, and the full
    // read has already raised the first one's count.
    auto lean_source = mp3::FileSource::open(dir / "a.mp3");
    ASSERT_TRUE(lean_source);
    auto lean = id3v2::read_tag(*lean_source, {.picture_data = false});
    ASSERT_TRUE(lean);
    EXPECT_EQ(lean->first_text("TPE1"), "Artist");
    EXPECT_TRUE(lean->first_picture()->data.empty());
    EXPECT_EQ(lean->first_picture()->mime_type, "image/jpeg");
    // The picture frame keeps its MIME type but has no data, so the tag has to remember that data
    // was left out and that the picture was not simply empty.
    EXPECT_TRUE(lean->picture_data_omitted());
    // This bound does not grow with the picture: the frames around it must be reached in four
    // blocks.
    EXPECT_LE(lean_source->bytes_read(), 4 * mp3::FileSource::block_size);
}

TEST(Id3v2Reader, read_tag_from_path_reports_a_missing_file_as_io) {
    TempDir dir;
    auto tag = id3v2::read_tag_from_path(dir / "missing.mp3");
    ASSERT_FALSE(tag);
    // The text after "IO: " is the system's own message, so the expected value is made from the
    // error code for the platform in use.
    EXPECT_EQ(id3v2::error_text(tag.error()), "IO: " + os_error_text(ENOENT, win::file_not_found));
}

// ---- text

TEST(Id3v2Reader, decodes_each_text_encoding_and_the_value_rules_of_each_version) {
    struct Case {
        std::uint8_t major;
        const char* id;
        Bytes body;
        std::string expected;
    };
    // The first byte of a body names the encoding: 0 is Latin-1, 1 UTF-16 with a byte order mark,
    // 2 big-endian UTF-16 and 3 UTF-8. In the version 2.4 row "A\0B\0\0" the two NULs at the end
    // go and the one between the values stays. In version 2.3 "Title\0junk" ends at the NUL. The
    // same "A/B" becomes two values in TPE1, TCOM and TOPE but stays one text in TIT2 and TALB.
    const Case cases[] = {
        {4, "TIT2", text_body(0, bytes("Caf\xe9")), u8(u8"Café")},
        {4, "TIT2", text_body(1, utf16le_bom(u"日本語")), u8(u8"日本語")},
        {4, "TIT2", text_body(1, utf16be_bom(u"日本語")), u8(u8"日本語")},
        {4, "TIT2", text_body(1, Bytes{'x', 0}), "x"}, // no BOM: little-endian
        {4, "TIT2", text_body(2, utf16be(u"Ünï")), u8(u8"Ünï")},
        {4, "TIT2", text_body(3, bytes(u8(u8"ÄÖ😀"))), u8(u8"ÄÖ😀")},
        {4, "TIT2", text_body(1, concat({utf16le_bom(u"\U0001F600")})), u8(u8"😀")},
        // 2.4: several values stay joined by U+0000; trailing NULs go
        {4, "TPE1", text_body(3, bytes("A\0B\0\0"s)), "A\0B"s},
        {4, "TPE1", text_body(1, concat({utf16le_bom(u"A"), {0, 0}, utf16be_bom(u"B"), {0, 0}})),
         "A\0B"s},
        {4, "TPE1", text_body(0, bytes("AC/DC")), "AC/DC"},
        // 2.3: the text ends at its first NUL; "/" separates names in a few frames only
        {3, "TIT2", text_body(0, bytes("Title\0junk"s)), "Title"},
        {3, "TIT2", text_body(1, concat({utf16le_bom(u"Ti"), {0, 0}, utf16le_bom(u"junk")})), "Ti"},
        {3, "TIT2", text_body(1, concat({utf16le_bom(u"odd"), {0}})), "odd"},
        {3, "TPE1", text_body(0, bytes("A/B")), "A\0B"s},
        {3, "TCOM", text_body(0, bytes("A/B/C")), "A\0B\0C"s},
        {3, "TOPE", text_body(0, bytes("A/B")), "A\0B"s},
        {3, "TIT2", text_body(0, bytes("A/B")), "A/B"},
        {3, "TALB", text_body(0, bytes("A/B")), "A/B"},
        {3, "TIT2", text_body(3, bytes(u8(u8"ü"))), u8(u8"ü")}, // UTF-8 in 2.3, as players write it
        // 2.2: ids read as their 2.3 equivalents, same rules as 2.3
        {2, "TP1", text_body(0, bytes("X/Y")), "X\0Y"s},
    };
    for (const Case& c : cases) {
        auto tag = read(tag_with(c.major, c.id, c.body));
        ASSERT_TRUE(tag) << c.id << ": " << id3v2::error_text(tag.error());
        // The one version 2.2 row uses TP1, which reads as TPE1. A 2.2 row with another id would
        // need its own mapping here.
        std::string id = c.major == 2 ? "TPE1" : c.id;
        EXPECT_EQ(tag->first_text(id), c.expected) << "v2." << int(c.major) << " " << c.id;
    }
}

TEST(Id3v2Reader, reads_version_2_2_frames_under_their_version_2_3_ids) {
    // PIC has a three-letter image format where APIC has a MIME type, so the reader has to work
    // out image/png and image/jpeg from PNG and JPG. The two pictures have types 3 and 4, which
    // keeps the second from replacing the first.
    Bytes file = TagBuilder(2)
                     .frame("TT2", text_body(0, bytes("Title")))
                     .frame("TP1", text_body(0, bytes("Artist")))
                     .frame("TAL", text_body(0, bytes("Album")))
                     .frame("TYE", text_body(0, bytes("1999")))
                     .frame("COM", concat({{0}, bytes("eng"), {0}, bytes("note")}))
                     .frame("PIC", concat({{0}, bytes("PNG"), {3}, {0}, bytes("png-bytes")}))
                     .frame("PIC", concat({{0}, bytes("JPG"), {4}, {0}, bytes("jpg-bytes")}))
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    EXPECT_EQ(tag->version(), 2);
    EXPECT_EQ(ids(*tag),
              (std::vector<std::string>{"TIT2", "TPE1", "TALB", "TYER", "COMM", "APIC", "APIC"}));
    EXPECT_EQ(tag->first_text("TYER"), "1999");
    // Index 4 is the COMM frame in the id list checked just above.
    auto* comment = std::get_if<id3v2::CommentContent>(&tag->frames()[4].content);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->language, "eng");
    EXPECT_EQ(comment->text, "note");
    EXPECT_EQ(tag->first_picture()->mime_type, "image/png");
    EXPECT_EQ(std::get<id3v2::PictureContent>(tag->frames()[6].content).picture.mime_type,
              "image/jpeg");
}

TEST(Id3v2Reader, first_text_answers_only_for_text_frames) {
    Bytes file = TagBuilder(4)
                     .frame("TXXX", concat({{3}, bytes("desc"), {0}, bytes("value")}))
                     .frame("WOAR", bytes("http://a.example/"))
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    // TXXX and WOAR hold strings too, but as a description with a value and as a link. first_text
    // gives nothing for them, the same as for a frame that is not there.
    EXPECT_EQ(tag->first_text("TXXX"), std::nullopt);
    EXPECT_EQ(tag->first_text("WOAR"), std::nullopt);
    EXPECT_EQ(tag->first_text("TIT2"), std::nullopt);
    auto& extended = std::get<id3v2::ExtendedTextContent>(tag->frames()[0].content);
    EXPECT_EQ(extended.description, "desc");
    EXPECT_EQ(extended.value, "value");
    EXPECT_EQ(std::get<id3v2::LinkContent>(tag->frames()[1].content).url, "http://a.example/");
}

// ---- the order rule

TEST(Id3v2Reader, a_repeated_frame_replaces_the_earlier_one_and_stands_at_the_end) {
    // Two text frames count as the same when both id and encoding agree. "second" removes "first"
    // and goes to the end, behind TPE1; the UTF-16 title then joins it without removing it. That
    // leaves TPE1, TIT2, TIT2, TALB, and first_text finds "second".
    Bytes file =
        TagBuilder(3)
            .frame("TIT2", text_body(0, bytes("first")))
            .frame("TPE1", text_body(0, bytes("artist")))
            .frame("TIT2", text_body(0, bytes("second")))       // same id and encoding
            .frame("TIT2", text_body(1, utf16le_bom(u"utf16"))) // other encoding: both stay
            .frame("TALB", text_body(0, bytes("album")))
            .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    EXPECT_EQ(ids(*tag), (std::vector<std::string>{"TPE1", "TIT2", "TIT2", "TALB"}));
    EXPECT_EQ(tag->first_text("TIT2"), "second");
}

TEST(Id3v2Reader, pictures_comments_and_unknown_frames_repeat_by_their_distinguishing_fields) {
    auto apic = [](std::uint8_t type, const char* description, const char* data) {
        return apic_body(0, "image/jpeg", type, concat({bytes(description), {0}}), bytes(data));
    };
    auto comm = [](const char* lang, const char* description, const char* text) {
        return concat({{0}, bytes(lang), bytes(description), {0}, bytes(text)});
    };
    // What makes a frame a repeat depends on its kind. Pictures go by type alone: "two" replaces
    // "one" although the descriptions differ. Comments go by language and description: c4 replaces
    // c1, while c2 and c3 differ in one of the two. Unknown frames go by their whole content, so
    // the last PRIV replaces its exact double and lands after "two".
    Bytes file = TagBuilder(4)
                     .frame("APIC", apic(4, "back", "B"))
                     .frame("APIC", apic(3, "one", "F1"))
                     .frame("COMM", comm("eng", "", "c1"))
                     .frame("PRIV", bytes("owner\0one"s))
                     .frame("APIC", apic(3, "two", "F2")) // front cover again: replaces "one"
                     .frame("COMM", comm("eng", "other", "c2"))
                     .frame("COMM", comm("deu", "", "c3"))
                     .frame("COMM", comm("eng", "", "c4")) // replaces c1
                     .frame("PRIV", bytes("owner\0two"s))
                     .frame("PRIV", bytes("owner\0one"s)) // an exact repeat
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    std::vector<std::string> seen;
    for (const auto& f : tag->frames()) {
        if (auto* p = std::get_if<id3v2::PictureContent>(&f.content)) {
            seen.push_back("APIC " + p->picture.description);
        } else if (auto* c = std::get_if<id3v2::CommentContent>(&f.content)) {
            seen.push_back("COMM " + c->text);
        } else if (auto* u = std::get_if<id3v2::UnknownContent>(&f.content)) {
            // The offset 6 skips "owner" and its NUL, leaving "one" or "two".
            seen.push_back("PRIV " + std::string(u->data.begin() + 6, u->data.end()));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"APIC back", "APIC two", "COMM c2", "COMM c3",
                                              "COMM c4", "PRIV two", "PRIV one"}));
    // The first picture is the first in frame order. The front cover, type 3, gets no preference
    // over the back cover, type 4.
    EXPECT_EQ(tag->first_picture()->description, "back");
}

// ---- layout features

TEST(Id3v2Reader, undoes_whole_tag_unsynchronisation_in_versions_2_2_and_2_3) {
    // The three patterns that matter for unsynchronisation: FF E0 looks like a sync, FF 00 looks
    // like an inserted zero, and an FF comes last with nothing behind it.
    Bytes data{0xFF, 0xE0, 0xFF, 0x00, 0x12, 0xFF};
    for (std::uint8_t major : {2, 3}) {
        TagBuilder b(major);
        b.flags(0x80).unsynchronise_body();
        // The title's byte order mark FF FE is itself a false sync, so the text is altered in the
        // file as well. Its UTF-16 bytes FF FE FF 00 E0 00 are stored as FF 00 FE FF 00 00 E0 00.
        // A reader that skipped the undoing would get both the text and the picture wrong.
        if (major == 2) {
            b.frame("TT2", text_body(1, utf16le_bom(u"\u00FF\u00E0")))
                .frame("PIC", concat({{0}, bytes("PNG"), {3}, {0}, data}));
        } else {
            b.frame("TIT2", text_body(1, utf16le_bom(u"\u00FF\u00E0")))
                .frame("APIC", apic_body(0, "image/png", 3, {0}, data));
        }
        auto tag = read(b.build());
        ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
        EXPECT_EQ(tag->first_text("TIT2"), u8(u8"ÿà"));
        EXPECT_EQ(tag->first_picture()->data, data);
    }
}

TEST(Id3v2Reader, undoes_per_frame_unsynchronisation_in_version_2_4) {
    Bytes data{0xFF, 0xE0, 0xFF, 0x00, 0xFF};
    // The body is unsynchronised before it goes to the builder, so the frame's size counts the
    // stored bytes with their inserted zeros and not the picture's real length.
    Bytes picture = apic_body(0, "image/png", 3, {0}, data);
    // By the frame's flag, and by the tag header's flag, which covers every frame.
    Bytes by_frame = TagBuilder(4).frame("APIC", unsynchronise(picture), 0, 0x02).build();
    // The frame itself has no flag here. Just the tag header's 0x80 tells the reader to undo it.
    Bytes by_tag = TagBuilder(4).flags(0x80).frame("APIC", unsynchronise(picture)).build();
    for (const Bytes& file : {by_frame, by_tag}) {
        auto tag = read(file);
        ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
        EXPECT_EQ(tag->first_picture()->data, data);
    }
}

TEST(Id3v2Reader, skips_extended_headers_and_a_footer) {
    Bytes title = text_body(0, bytes("T"));
    struct Case {
        const char* name;
        Bytes file;
    };
    // The two versions count an extended header differently. In 2.3 the size leaves out its own
    // four bytes: 10 covers two flag bytes, four of padding size and four of CRC. In 2.4 it counts
    // them: 12 is four of size, two of flag data and six of CRC. Mixing the two rules would start
    // the frames four bytes off. In the row with the flag but no extended header, the title right
    // after the tag header must still be found.
    const Case cases[] = {
        {"2.3, 6 bytes", TagBuilder(3)
                             .flags(0x40)
                             .raw(concat({be32(6), {0, 0}, be32(0)}))
                             .frame("TIT2", title)
                             .build()},
        {"2.3 with CRC", TagBuilder(3)
                             .flags(0x40)
                             .raw(concat({be32(10), {0x80, 0}, be32(0), be32(0x12345678)}))
                             .frame("TIT2", title)
                             .build()},
        {"2.4, 6 bytes", TagBuilder(4)
                             .flags(0x40)
                             .raw(concat({synchsafe(6), {1, 0}}))
                             .frame("TIT2", title)
                             .build()},
        {"2.4 with CRC", TagBuilder(4)
                             .flags(0x40)
                             .raw(concat({synchsafe(12), {1, 0x20}, {5, 1, 2, 3, 4, 5}}))
                             .frame("TIT2", title)
                             .build()},
        {"flag set, no extended header", TagBuilder(4).flags(0x40).frame("TIT2", title).build()},
        {"footer", TagBuilder(4).flags(0x10).frame("TIT2", title).footer().build()},
    };
    for (const Case& c : cases) {
        // Audio follows the tag, so a reader that got the end of the tag wrong would run into
        // bytes that are no frames.
        auto tag = read(concat({c.file, fake_audio(20)}));
        ASSERT_TRUE(tag) << c.name << ": " << id3v2::error_text(tag.error());
        EXPECT_EQ(tag->first_text("TIT2"), "T") << c.name;
    }
}

TEST(Id3v2Reader, decompresses_frames_whatever_size_they_announce) {
    Bytes picture(5000, 0);
    // A repeating pattern of seven values compresses well, yet a shifted or shortened result would
    // not compare equal, as it might with a body of zeros.
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<std::uint8_t>(i % 7);
    }
    Bytes body = apic_body(0, "image/png", 3, {0}, picture);
    Bytes z = id3v2::detail::compress_frame(body);
    struct Case {
        const char* name;
        Bytes file;
    };
    // Version 2.3 marks compression with 0x80 and puts a plain size in front. In version 2.4, 0x08
    // is compression, 0x02 unsynchronisation and 0x01 a synchsafe data length, so 0x09 and 0x0B
    // are sums of these. With 0x0B the body was compressed first and unsynchronised second, and
    // the reader must undo the two in reverse. The announced 12 in the second row must not cut the
    // picture short.
    const Case cases[] = {
        {"2.3",
         TagBuilder(3)
             .frame("APIC", concat({be32(static_cast<std::uint32_t>(body.size())), z}), 0, 0x80)
             .build()},
        {"2.3, wrong size", TagBuilder(3).frame("APIC", concat({be32(12), z}), 0, 0x80).build()},
        {"2.4 with data length",
         TagBuilder(4)
             .frame("APIC", concat({synchsafe(static_cast<std::uint32_t>(body.size())), z}), 0,
                    0x09)
             .build()},
        {"2.4 unsynchronised too",
         TagBuilder(4)
             .frame("APIC",
                    concat({synchsafe(static_cast<std::uint32_t>(body.size())), unsynchronise(z)}),
                    0, 0x0B)
             .build()},
        {"2.4 data length only",
         TagBuilder(4)
             .frame("APIC", concat({synchsafe(static_cast<std::uint32_t>(body.size())), body}), 0,
                    0x01)
             .build()},
    };
    for (const Case& c : cases) {
        auto tag = read(c.file);
        ASSERT_TRUE(tag) << c.name << ": " << id3v2::error_text(tag.error());
        EXPECT_EQ(tag->first_picture()->data, picture) << c.name;
        EXPECT_EQ(tag->first_picture()->mime_type, "image/png") << c.name;
    }
}

TEST(Id3v2Reader, reads_version_2_4_frame_sizes_written_as_plain_numbers) {
    // A popular player wrote plain 32-bit sizes into version 2.4 tags. 200 is 00 00 00 C8 plain
    // (not synchsafe at all) and 300 is 00 00 01 2C (synchsafe it would read as 172).
    Bytes long_title = text_body(0, Bytes(199, 'a'));
    // The encoding byte and 299 letters make the 300 of the comment above. The size reads as valid
    // in both forms, and just the right one leads to the next frame header.
    Bytes longer = text_body(0, Bytes(299, 'b'));
    Bytes file = TagBuilder(4)
                     .frame_with_plain_size("TIT2", long_title)
                     .frame_with_plain_size("TALB", longer)
                     .frame_with_plain_size("TPE1", text_body(0, bytes("Artist")))
                     .padding(64)
                     .build();
    // The form has to be chosen from how the sizes lead from frame to frame, as the header gives
    // no sign of it. Here the title's 200 can be read in one way, while the album's 300 depends on
    // that choice.
    auto tag = read(file);
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    EXPECT_EQ(tag->first_text("TIT2"), std::string(199, 'a'));
    EXPECT_EQ(tag->first_text("TALB"), std::string(299, 'b'));
    EXPECT_EQ(tag->first_text("TPE1"), "Artist");

    // Correct synchsafe sizes above 127 still read as synchsafe.
    Bytes proper =
        TagBuilder(4).frame("TALB", longer).frame("TPE1", text_body(0, bytes("A"))).build();
    // The same album body has the size 00 00 02 2C when written properly. Read as a plain number
    // that would be 556, far past TPE1.
    auto tag2 = read(proper);
    ASSERT_TRUE(tag2);
    EXPECT_EQ(tag2->first_text("TALB"), std::string(299, 'b'));
    EXPECT_EQ(tag2->first_text("TPE1"), "A");
}

TEST(Id3v2Reader, a_zero_byte_inside_a_misread_frame_is_no_padding) {
    // Plain sizes again: the picture's body is 00 00 01 0C bytes long, which synchsafe reads as
    // 140 and lands inside the JPEG data, on the zero bytes of its JFIF segment. Taking them for
    // padding would cut the picture short and lose the title after it, and a save would write
    // the loss back.
    Bytes jpeg = concat({{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, bytes("JFIF"), Bytes(244, 0)});
    // 14 bytes come before the JPEG data: the encoding, "image/jpeg" with its NUL, the type and an
    // empty description. With the 254 bytes of data that makes 268, or 0x10C.
    Bytes picture = apic_body(0, "image/jpeg", 3, {0}, jpeg);
    // These two checks guard the set-up: 00 00 01 0C must read as 128 + 12 = 140 in synchsafe
    // form, and byte 140 of the body must be zero. If a change to the helper moved either, the
    // test would no longer reach the case it is about.
    ASSERT_EQ(picture.size(), 0x10Cu);
    ASSERT_EQ(picture[140], 0);
    Bytes file = TagBuilder(4)
                     .frame_with_plain_size("APIC", picture)
                     .frame_with_plain_size("TIT2", text_body(0, bytes("Title")))
                     .padding(32)
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    EXPECT_EQ(ids(*tag), (std::vector<std::string>{"APIC", "TIT2"}));
    EXPECT_EQ(tag->first_picture()->data, jpeg);
    EXPECT_EQ(tag->first_text("TIT2"), "Title");

    // Proper synchsafe sizes with zero padding read as before, and so does junk after it.
    for (const Bytes& after : {Bytes(32, 0), concat({Bytes(8, 0), bytes("junk")})}) {
        // Written properly, the picture's 268 is 00 00 02 0C. Zeros after the last frame end the
        // frames, and this lenient read does not look at what comes behind them.
        Bytes proper = TagBuilder(4)
                           .frame("APIC", picture)
                           .frame("TIT2", text_body(0, bytes("Title")))
                           .raw(after)
                           .build();
        auto tag2 = read(proper);
        ASSERT_TRUE(tag2) << id3v2::error_text(tag2.error());
        EXPECT_EQ(ids(*tag2), (std::vector<std::string>{"APIC", "TIT2"}));
        EXPECT_EQ(tag2->first_picture()->data, jpeg);
    }
}

TEST(Id3v2Reader, ends_the_frames_at_padding_or_junk_and_drops_empty_frames) {
    // The three dropped frames are empty in different ways: TENC has no body at all, PRIV has
    // nothing left once its four-byte data length is taken off, and TCOP is empty with the
    // unsynchronisation flag set. Each must be passed over without ending the scan, so that TIT2
    // is still found. The lower-case "junk" is no frame id and ends the frames without a failure.
    Bytes file = TagBuilder(4)
                     .frame("TENC", {})
                     .frame("PRIV", synchsafe(0), 0, 0x01) // nothing after its data length
                     .frame("TCOP", Bytes{}, 0, 0x02)
                     .frame("TIT2", text_body(0, bytes("T")))
                     .raw(bytes("junk that is no frame"))
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    EXPECT_EQ(ids(*tag), std::vector<std::string>{"TIT2"});
}

// The read a save makes: the scan passes over junk and clips a size to the file; a save would
// then replace bytes it never understood, so that read refuses them.
TEST(Id3v2Reader, a_read_for_a_save_refuses_a_region_it_does_not_understand_whole) {
    const Bytes title = text_body(0, bytes("Title"));
    const std::string junk = "Parsing: tag holds bytes that are neither frames nor padding";
    struct Case {
        const char* name;
        Bytes file;
        std::string lenient; // "ok", "NoTag" or the failure text
        std::string whole;
    };
    // Rows with "ok" and a failure are where the two reads part. A frame with this title takes 16
    // bytes, the 5 + 11 in the declared size that adds 50 of padding and then 40 bytes of audio.
    // In the row that declares 40, the file holds 16 + 10 = 26, so even bytes that would be
    // padding must really be there. A chunk without a tag may be replaced if it is zeros, but not
    // if it holds something else.
    const Case cases[] = {
        {"padded", TagBuilder(3).frame("TIT2", title).padding(100).build(), "ok", "ok"},
        {"frames to the declared end", TagBuilder(4).frame("TIT2", title).build(), "ok", "ok"},
        {"footer", TagBuilder(4).flags(0x10).frame("TIT2", title).footer().build(), "ok", "ok"},
        {"extended header",
         TagBuilder(3)
             .flags(0x40)
             .raw(concat({be32(6), {0, 0}, be32(0)}))
             .frame("TIT2", title)
             .padding(8)
             .build(),
         "ok", "ok"},
        {"unsynchronised 2.3",
         TagBuilder(3)
             .flags(0x80)
             .frame("TIT2", text_body(0, bytes("\xFF\xE0"s)))
             .padding(4)
             .unsynchronise_body()
             .build(),
         "ok", "ok"},
        {"2.4 sizes written plain",
         TagBuilder(4)
             .frame_with_plain_size("TALB", text_body(0, Bytes(299, 'b')))
             .padding(20)
             .build(),
         "ok", "ok"},
        {"invalid frame id after a frame",
         TagBuilder(3).frame("TIT2", title).frame("priv", bytes("SECRET")).build(), "ok", junk},
        {"junk after zero padding",
         TagBuilder(4).frame("TIT2", title).padding(30).raw(bytes("junk")).padding(4).build(), "ok",
         junk},
        {"bytes too few for a frame header",
         TagBuilder(3).frame("TIT2", title).raw(bytes("abc")).build(), "ok", junk},
        {"size reaching into the audio",
         concat({TagBuilder(3)
                     .frame("TIT2", title)
                     .padding(50)
                     .declared_size(5 + 11 + 50 + 40)
                     .build(),
                 fake_audio(1000)}),
         "ok", junk},
        {"size past the end of the file",
         concat({TagBuilder(3).frame("TIT2", title).declared_size(0x0FFFFFFF).build(),
                 fake_audio(1000)}),
         "ok", "Parsing: tag size runs past the end of the file"},
        {"padding past the end of the file",
         TagBuilder(3).frame("TIT2", title).padding(10).declared_size(40).build(), "ok",
         "Parsing: tag size runs past the end of the file"},
        {"footer announced, none there",
         concat({TagBuilder(4).flags(0x10).frame("TIT2", title).build(), fake_audio(100)}), "ok",
         "Parsing: tag footer is missing"},
        {"chunk: tag and zeros",
         riff_wave(concat({TagBuilder(3).frame("TIT2", title).build(), Bytes(9, 0)})), "ok", "ok"},
        {"chunk: junk after the tag",
         riff_wave(concat({TagBuilder(3).frame("TIT2", title).build(), bytes("junk")})), "ok",
         junk},
        {"chunk: tag larger than the chunk",
         riff_wave(TagBuilder(3).frame("TIT2", title).padding(4).declared_size(100).build()), "ok",
         "Parsing: tag size runs past the end of its chunk"},
        {"chunk: zeros and no tag", riff_wave(Bytes(12, 0)), "NoTag", "NoTag"},
        {"chunk: bytes and no tag", riff_wave(bytes("not a tag at all")), "NoTag", junk},
        {"no tag at all", fake_audio(100), "NoTag", "NoTag"},
        {"unreadable either way", TagBuilder(5).build(),
         "UnsupportedFeature: Unsupported id3 tag version: v2.5.0",
         "UnsupportedFeature: Unsupported id3 tag version: v2.5.0"},
    };
    // Turns a read into one string to compare with the table: "ok" or the failure text. It does
    // not look at the frames, so "ok" says that the read succeeded and not what it found.
    auto result = [](const Bytes& b, bool whole) {
        auto tag = read(b, {.whole_region = whole});
        return tag ? "ok" : id3v2::error_text(tag.error());
    };
    for (const Case& c : cases) {
        // Both reads get the same bytes. The lenient column shows that the strict read is what
        // refuses the file, and that opening it still works.
        EXPECT_EQ(result(c.file, false), c.lenient) << c.name;
        EXPECT_EQ(result(c.file, true), c.whole) << c.name;
    }
    // Frame sizes that read as synchsafe and as plain numbers. A plain-size reading that chains up
    // only because the declared size reaches into the audio (after padding, or straight after
    // the frames) must not be saved: the audio would become part of a frame. Nor can a save
    // tell that from a plain-size tag whose misread lands on a zero byte (see above).
    const Bytes doubtful = text_body(0, Bytes(299, 'b')); // 300: synchsafe 00 00 02 2C
    // 0x22C = 556 is what the synchsafe bytes of 300 give when read as a plain number.
    const std::uint32_t plain = 0x22C;
    // The frame really ends after 10 + 300 bytes, but the tag declares 10 + 556, so 256 bytes are
    // borrowed from whatever follows. This second tag is 10 + 16 + 400 = 426 bytes long, enough to
    // fill that gap.
    const Bytes second_tag = TagBuilder(3).frame("TIT2", title).padding(400).build();
    for (const Bytes& after :
         {concat({Bytes(100, 0), fake_audio(1000)}), fake_audio(1000), second_tag}) {
        // With this declared size the plain reading fits exactly: one frame of 556 bytes up to the
        // end of the tag. The synchsafe reading ends after 300 bytes and leaves 256 unexplained or
        // as padding.
        Bytes file = concat(
            {TagBuilder(4).frame("TALB", doubtful).declared_size(10 + plain).build(), after});
        EXPECT_EQ(result(file, false), "ok");
        EXPECT_EQ(result(file, true), "Parsing: frame sizes are ambiguous");
    }
    Bytes jpeg = concat({{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, bytes("JFIF"), Bytes(244, 0)});
    Bytes zero_landing =
        TagBuilder(4)
            .frame_with_plain_size("APIC", apic_body(0, "image/jpeg", 3, {0}, jpeg))
            .frame_with_plain_size("TIT2", title)
            .padding(32)
            .build();
    // This file is a genuine plain-size tag, and the lenient read accepts it. The strict read
    // refuses it all the same, at the price of a save that would have been harmless.
    EXPECT_EQ(result(zero_landing, false), "ok");
    EXPECT_EQ(result(zero_landing, true), "Parsing: frame sizes are ambiguous");

    // A chunk that runs past the end of the file; a pad byte is padding whatever it holds.
    Bytes cut = riff_wave(TagBuilder(3).frame("TIT2", title).padding(10).build());
    // The chunk header keeps its old size, so it now promises three bytes more than the file
    // holds.
    cut.resize(cut.size() - 3);
    EXPECT_EQ(result(cut, false), "ok");
    EXPECT_EQ(result(cut, true), "Parsing: ID3 chunk runs past the end of the file");
    // The tag is 10 + 10 + 5 = 25 bytes. RIFF chunks start at even offsets, so a byte outside the
    // chunk's size follows.
    Bytes odd = riff_wave(TagBuilder(3).frame("TIT2", text_body(0, bytes("odd!"))).build());
    ASSERT_EQ(odd.back(), 0); // the pad byte
    odd.back() = 'x';
    EXPECT_EQ(result(odd, false), "ok");
    EXPECT_EQ(result(odd, true), "ok");
}

TEST(Id3v2Reader, keeps_unknown_frames_and_their_flags) {
    // In version 2.3 the flag byte E0 sets tag alteration (80), file alteration (40) and read-only
    // (20). The second frame has no flags, which shows that they are kept per frame.
    Bytes file = TagBuilder(3)
                     .frame("PRIV", bytes("owner\0\x01\x02"s), 0xE0, 0)
                     .frame("GEOB", bytes("whatever"))
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    ASSERT_EQ(tag->frames().size(), 2u);
    const auto& priv = tag->frames()[0];
    // The data is the whole body, owner and NUL included. Nothing in an unknown frame is
    // interpreted.
    EXPECT_EQ(std::get<id3v2::UnknownContent>(priv.content).data, bytes("owner\0\x01\x02"s));
    EXPECT_TRUE(priv.tag_alter_preservation);
    EXPECT_TRUE(priv.file_alter_preservation);
    EXPECT_TRUE(priv.read_only);
    EXPECT_FALSE(tag->frames()[1].tag_alter_preservation);
}

TEST(Id3v2Reader, gives_the_frames_inside_version_2_3_chapters_version_2_4_headers) {
    // With its encoding byte the body is 201 bytes, so the two size forms differ: 00 00 00 C9
    // plain and 00 00 01 49 synchsafe. A title under 128 bytes would look the same in both and
    // prove nothing.
    Bytes title = text_body(0, Bytes(200, 't'));
    // A chapter starts with its id and NUL, then four 32-bit numbers for start and end time and
    // start and end offset. The embedded frames follow.
    Bytes chap_start =
        concat({bytes("ch1"), {0}, be32(0), be32(1000), be32(0xFFFFFFFF), be32(0xFFFFFFFF)});
    // A table of contents has its id, a flag byte, a count of one and then that many child ids
    // before its embedded frames. The reader has to walk this list to find where they begin.
    Bytes ctoc_start = concat({bytes("toc"), {0}, {0x03}, {1}, bytes("ch1"), {0}});
    // The flag byte 40 is file_alter_preservation in version 2.3. The expected bytes below have
    // 20, the same flag's place in version 2.4, so size and flags must both be rewritten.
    auto v23_sub = [&](const Bytes& start) {
        return concat({start,
                       bytes("TIT2"),
                       be32(static_cast<std::uint32_t>(title.size())),
                       {0x40, 0},
                       title});
    };
    auto v24_sub = [&](const Bytes& start) {
        return concat({start,
                       bytes("TIT2"),
                       synchsafe(static_cast<std::uint32_t>(title.size())),
                       {0x20, 0},
                       title});
    };
    // The sixteen letters after "x" and its NUL fill the place of the four numbers, which leaves
    // no embedded frame to convert. The body must come out unchanged.
    Bytes odd = concat({bytes("x"), {0}, bytes("not a frame list")});
    auto tag = read(TagBuilder(3)
                        .frame("CTOC", v23_sub(ctoc_start))
                        .frame("CHAP", v23_sub(chap_start))
                        .frame("CHAP", odd)
                        .build());
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    ASSERT_EQ(tag->frames().size(), 3u);
    // Just the embedded headers may differ from the input: the bytes before them and the title's
    // body stay as they were.
    EXPECT_EQ(std::get<id3v2::UnknownContent>(tag->frames()[0].content).data, v24_sub(ctoc_start));
    EXPECT_EQ(std::get<id3v2::UnknownContent>(tag->frames()[1].content).data, v24_sub(chap_start));
    EXPECT_EQ(std::get<id3v2::UnknownContent>(tag->frames()[2].content).data, odd);
    // A version 2.4 chapter is kept as it is.
    auto v24 = read(TagBuilder(4).frame("CHAP", v24_sub(chap_start)).build());
    ASSERT_TRUE(v24);
    // Converting a version 2.4 chapter again would damage it, as its sizes and flags already have
    // the right form.
    EXPECT_EQ(std::get<id3v2::UnknownContent>(v24->frames()[0].content).data, v24_sub(chap_start));
}

// ---- failures

TEST(Id3v2Reader, refuses_an_undecodable_tag_with_the_whole_failure_text) {
    // Gives an APIC body with encoding 0 and then the bytes of the case, so that a row can stop at
    // a chosen point: inside the MIME type, before the picture type or inside the description.
    auto apic = [](std::string_view mime_and_rest) { return concat({{0}, bytes(mime_and_rest)}); };
    struct Case {
        Bytes file;
        std::string expected;
    };
    // Some rows turn on single bytes. ED A0 80 is the surrogate U+D800 written as UTF-8, and 00 D8
    // 41 00 is the same surrogate followed by an ordinary A; both are invalid. TPE1 announces 100
    // bytes and has 5. The last row has a data-length flag and a body of two bytes, fewer than the
    // four it needs. Encryption is 0x40 in version 2.3 and 0x04 in 2.4, grouping 0x20 and 0x40, so
    // the same bit means different things in the two.
    const Case cases[] = {
        {TagBuilder(5).build(), "UnsupportedFeature: Unsupported id3 tag version: v2.5.0"},
        {TagBuilder(1, 7).build(), "UnsupportedFeature: Unsupported id3 tag version: v2.1.7"},
        {TagBuilder(3).flags(0x01).build(), "Parsing: unknown tag header flags are set"},
        {TagBuilder(4).flags(0x08).build(), "Parsing: unknown tag header flags are set"},
        {TagBuilder(2).flags(0x40).build(),
         "UnsupportedFeature: id3v2.2 compression is not supported"},
        {TagBuilder(3).flags(0x40).raw(concat({be32(4), Bytes(10, 0)})).build(),
         "Parsing: Extended header requires has a minimum size of 6"},
        {TagBuilder(4).flags(0x40).raw(concat({synchsafe(5), Bytes(10, 0)})).build(),
         "Parsing: Extended header requires has a minimum size of 6"},
        {TagBuilder(3).frame("TIT2", text_body(0, bytes("x")), 0, 0x40).build(),
         "UnsupportedFeature: encryption is not supported"},
        {TagBuilder(4).frame("TIT2", text_body(0, bytes("x")), 0, 0x04).build(),
         "UnsupportedFeature: encryption is not supported"},
        {TagBuilder(3).frame("TIT2", text_body(0, bytes("x")), 0, 0x20).build(),
         "UnsupportedFeature: grouping identity is not supported"},
        {TagBuilder(4).frame("TIT2", text_body(0, bytes("x")), 0, 0x40).build(),
         "UnsupportedFeature: grouping identity is not supported"},
        {tag_with(4, "TIT2", text_body(4, bytes("x"))), "Parsing: unknown encoding"},
        {tag_with(3, "COMM", concat({{0}, bytes("en")})),
         "Parsing: Insufficient data to decode bytes"},
        {tag_with(4, "APIC", apic("image/png")), "Parsing: delimiter not found"},
        {tag_with(4, "APIC", apic("image/png\0"s)), "Parsing: Insufficient data to decode bytes"},
        {tag_with(4, "APIC", apic("image/png\0\x03no end"s)), "Parsing: delimiter not found"},
        {tag_with(4, "TXXX", concat({{1}, utf16le_bom(u"no terminator")})),
         "Parsing: delimiter not found"},
        {tag_with(4, "TIT2", text_body(3, {'a', 0xC3, 0x28})),
         "StringDecoding: data is not valid utf-8"},
        {tag_with(4, "TIT2", text_body(3, {0xED, 0xA0, 0x80})),
         "StringDecoding: data is not valid utf-8"},
        {tag_with(4, "TIT2", text_body(1, concat({utf16le_bom(u""), {0x00, 0xD8, 0x41, 0x00}}))),
         "StringDecoding: data is not valid utf-16"},
        {tag_with(2, "PIC", concat({{0}, bytes("GIF"), {3}, {0}, bytes("GIF89a")})),
         "UnsupportedFeature: can't determine MIME type for image format"},
        {TagBuilder(3)
             .frame("TIT2", text_body(0, bytes("x")))
             .raw(concat({bytes("TPE1"), be32(100), {0, 0}, bytes("short")}))
             .build(),
         "Parsing: Insufficient data to decode bytes"},
        {TagBuilder(4).frame("APIC", concat({synchsafe(10), bytes("not zlib")}), 0, 0x09).build(),
         "Parsing: compressed frame cannot be decompressed"},
        {TagBuilder(4).frame("TIT2", {0x00, 0x01}, 0, 0x01).build(),
         "Parsing: Insufficient data to decode bytes"},
    };
    for (const Case& c : cases) {
        // The whole text is compared, so rewording a message in the library means changing it here
        // too.
        EXPECT_EQ(read_result(c.file), c.expected);
    }
}

TEST(Id3v2Reader, refuses_a_zlib_bomb) {
    // One byte more than the bound, the smallest body that must be refused.
    Bytes huge(id3v2::detail::max_decompressed_size + 1, 0);
    Bytes z = id3v2::detail::compress_frame(huge);
    // The frame announces 16 bytes, so the bound has to act on what really comes out and not on
    // what the header says.
    Bytes file = TagBuilder(4).frame("PRIV", concat({synchsafe(16), z}), 0, 0x09).build();
    EXPECT_EQ(read_result(file), "Parsing: decompressed frame is too large");
}

TEST(Id3v2Reader, refuses_compressed_frames_that_together_inflate_beyond_the_bound) {
    // Each frame stays below the bound, but deflate packs about a thousand bytes into one: a few
    // megabytes of such frames would take gigabytes.
    Bytes large(id3v2::detail::max_decompressed_size / 2 + 1, 0);
    Bytes z = id3v2::detail::compress_frame(large);
    // Half the bound plus one byte: a single frame stays within it, and two go over it whether the
    // bound is odd or even.
    Bytes body = concat({synchsafe(static_cast<std::uint32_t>(large.size())), z});
    EXPECT_EQ(read_result(TagBuilder(4).frame("PRIV", body, 0, 0x09).build()), "ok");
    // The bound holds for the tag as a whole. The second frame is an exact repeat that would
    // replace the first, yet the bytes inflated for both count.
    EXPECT_EQ(read_result(
                  TagBuilder(4).frame("PRIV", body, 0, 0x09).frame("PRIV", body, 0, 0x09).build()),
              "Parsing: decompressed frame is too large");
}

// ---- set frame and pictures

TEST(Id3v2Tag, set_text_removes_the_first_frame_with_the_id_and_appends_a_utf8_frame) {
    Bytes file = TagBuilder(3)
                     .frame("TIT2", text_body(0, bytes("latin")))
                     .frame("TPE1", text_body(0, bytes("artist")))
                     .frame("TIT2", text_body(1, utf16le_bom(u"utf16")))
                     .build();
    auto tag = read(file);
    ASSERT_TRUE(tag);
    tag->set_text("TIT2", "New");
    // The Latin-1 title goes, TPE1 moves up, the UTF-16 title stays and the new one is appended.
    // The position of the removed frame is not reused.
    EXPECT_EQ(ids(*tag), (std::vector<std::string>{"TPE1", "TIT2", "TIT2"}));
    // The second TIT2 of the file stays, and it is now the first.
    EXPECT_EQ(tag->first_text("TIT2"), "utf16");
    const auto& added = std::get<id3v2::TextContent>(tag->frames().back().content);
    // A text set by the program carries no encoding of its own, unlike one read from a file, which
    // remembers the encoding it had.
    EXPECT_EQ(added.encoding, std::nullopt);
    EXPECT_EQ(added.text, "New");

    // An empty text is still a frame, and first_text gives an empty string for it rather than
    // nothing. A Tag made from scratch counts as version 4.
    id3v2::Tag empty;
    empty.set_text("TPE1", "");
    EXPECT_EQ(empty.first_text("TPE1"), "");
    EXPECT_EQ(empty.version(), 4);
}

TEST(Id3v2Tag, first_picture_is_the_first_picture_frame_of_any_type) {
    id3v2::Tag tag;
    EXPECT_EQ(tag.first_picture(), nullptr);
    tag.set_text("TIT2", "t");
    // The braces give the MIME type, the picture type, the description and the data. This picture
    // has no MIME type and is type 8.
    tag.frames().push_back(
        {"APIC", id3v2::PictureContent{id3v2::Encoding::Latin1, {"", 8, "artist", {1}}}});
    tag.frames().push_back(
        {"APIC", id3v2::PictureContent{id3v2::Encoding::Latin1, {"image/png", 3, "", {2}}}});
    ASSERT_NE(tag.first_picture(), nullptr);
    // The type 8 picture wins because it was added first, although a front cover, type 3, follows
    // it.
    EXPECT_EQ(tag.first_picture()->picture_type, 8);
}

} // namespace
} // namespace brumo::test::id3
