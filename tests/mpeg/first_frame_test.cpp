/*
 * Checks which frame header is taken as the first one of a file, and at what offset, when tags,
 * junk, false syncs or zeros come before it. Most inputs are built in memory and read through a
 * SpanSource; the tests that limit how much is read use real files and the byte count of
 * FileSource. Where read_audio_info is called as well, it must report the same header as
 * read_first_frame. Expected offsets are sums of the lengths of the parts placed before the frame,
 * so a change to a part changes the offset.
 */
#include "mp3/mpeg/mpeg.hpp"
#include "support/mpeg_builder.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using namespace brumo::mpeg;
using brumo::mp3::SpanSource;
namespace build = brumo::test::mpeg;
using build::FrameSpec;
using build::Mp3Builder;

namespace {

// One frame is 144 * 128000 / 44100 = 417 bytes, rounded down. Several offsets below rest on this.
const FrameSpec cbr128{1, 3, 128, 44100};
// One frame is 72 * 64000 / 22050 = 208 bytes, rounded down.
const FrameSpec mpeg2{2, 3, 64, 22050};

std::expected<FirstFrame, std::string> first(const Mp3Builder& file) {
    SpanSource source(file.data());
    return read_first_frame(source);
}

} // namespace

TEST(FirstFrame, IsTheFirstValidHeaderAfterTheTags) {
    struct Case {
        const char* what;
        Mp3Builder file;
        std::uint64_t offset;
        std::uint32_t kbps, rate;
    };
    // An ID3v2 tag adds 10 bytes of header, and a footer 10 more: 10 + 500 + 10 + 77 zeros = 597.
    // An APE tag adds 32 at both ends: 32 + 40 + 32 = 104. The 12 bytes of refused headers are a
    // reserved version, bit rate index 15 and index 0. In the broken ID3v2 header the size bytes
    // have their high bit set, so it gives no length to jump and its 10 bytes are passed one at a
    // time.
    const Case cases[] = {
        {"frame at the start", Mp3Builder().frames(cbr128, 3), 0, 128, 44100},
        {"after an ID3v2 tag", Mp3Builder().bytes(build::id3v2_tag(500)).frames(mpeg2, 3), 510, 64,
         22050},
        {"after a tag with a footer and zeros",
         Mp3Builder().bytes(build::id3v2_tag(500, 4, true)).zeros(77).frames(mpeg2, 1), 597, 64,
         22050},
        {"after an APE tag", Mp3Builder().bytes(build::ape_tag(40)).frames(cbr128, 1), 104, 128,
         44100},
        {"after two ID3v2 tags",
         Mp3Builder().bytes(build::id3v2_tag(20, 3)).bytes(build::id3v2_tag(30)).frames(cbr128, 1),
         70, 128, 44100},
        {"after junk, byte by byte", Mp3Builder().text("some junk\xFF\x01 here").frames(cbr128, 1),
         16, 128, 44100},
        {"after reserved headers",
         Mp3Builder()
             .bytes({0xFF, 0xEB, 0x90, 0x00, 0xFF, 0xFB, 0xF0, 0x00, 0xFF, 0xFB, 0x00, 0x00})
             .frames(mpeg2, 1),
         12, 64, 22050},
        {"after a broken ID3v2 header, byte by byte",
         Mp3Builder().text("ID3\x04").zeros(2).text("\x80\x80\x80\x80").frames(cbr128, 1), 10, 128,
         44100},
        {"a lone frame cut short", Mp3Builder().frames(mpeg2, 1).cut(50), 0, 64, 22050},
    };
    for (const Case& c : cases) {
        auto got = first(c.file);
        ASSERT_TRUE(got.has_value()) << c.what << ": " << got.error();
        EXPECT_EQ(got->offset, c.offset) << c.what;
        EXPECT_EQ(got->bitrate_kbps, c.kbps) << c.what;
        EXPECT_EQ(got->sample_rate, c.rate) << c.what;
    }
}

TEST(FirstFrame, StepsOverASyncInsideATag) {
    auto tag = build::id3v2_tag(64);
    const std::uint8_t sync[] = {0xFF, 0xF3, 0x40, 0x00}; // MPEG-2 Layer III, 32 kbit/s
    // Byte 20 lies behind the 10-byte tag header, so the tag's size field stays intact. A reader
    // that searched inside the tag would report 32 kbit/s instead of 128.
    std::copy(std::begin(sync), std::end(sync), tag.begin() + 20);
    auto in_tag = first(Mp3Builder().bytes(tag).frames(cbr128, 1));
    ASSERT_TRUE(in_tag.has_value());
    EXPECT_EQ(in_tag->bitrate_kbps, 128u);
}

TEST(FirstFrame, TakesASyncInJunkOnlyWhenWhatFollowsItsFrameConfirmsIt) {
    // A valid header in junk: MPEG-2 Layer III, 32 kbit/s, 22050 Hz, a frame of 104 bytes.
    const std::vector<std::uint8_t> false_sync = {0xFF, 0xF3, 0x40, 0x00};
    // Header and filler make 4 + 100 = 104 bytes, exactly the false frame's length, so whatever is
    // appended next stands where the following header is looked for. No filler byte is 0xFF, so
    // none can start a sync.
    std::vector<std::uint8_t> junk_after(100, 0x11); // what its "frame" holds after the header
    // The same false header, its frame followed by a header of another version, or of the same
    // version and layer at another sampling frequency (16000 Hz).
    auto followed_by = [&](std::vector<std::uint8_t> next) {
        auto bytes = false_sync;
        bytes.insert(bytes.end(), junk_after.begin(), junk_after.end());
        bytes.insert(bytes.end(), next.begin(), next.end());
        return bytes;
    };
    struct Case {
        const char* what;
        Mp3Builder file;
        std::uint64_t offset;
        std::uint32_t kbps, rate;
        bool confirmed;
    };
    // In the first case the false frame would end at 4 + 104 = 108, in the middle of the real
    // frame that starts at 4 + 4 + 14 = 22, so nothing confirms it. In the next two, the header at
    // 104 is valid as well but must also be passed over: its own frame ends inside the audio, and
    // the real frames start at 104 + 4 + 4 = 112. With cut(5) the last frame lacks its end, so the
    // end of the file does not confirm it. In the last case the false frame starts at 16284 and
    // ends at 16388, 4 bytes past 16 KiB.
    const Case cases[] = {
        {"junk, a false sync, more junk, then frames",
         Mp3Builder().text("junk").bytes(false_sync).text("more junk here").frames(cbr128, 3), 22,
         128, 44100, true},
        {"the false frame followed by another version",
         Mp3Builder().bytes(followed_by({0xFF, 0xFB, 0x90, 0x00})).text("junk").frames(mpeg2, 2),
         112, 64, 22050, true},
        {"the false frame followed by another sampling frequency",
         Mp3Builder().bytes(followed_by({0xFF, 0xF3, 0x48, 0x00})).text("junk").frames(mpeg2, 2),
         112, 64, 22050, true},
        {"confirmed by the next frame of another bit rate",
         Mp3Builder().text("x").frames(cbr128, 1).frames({1, 3, 320, 44100}, 1).text("junk"), 1,
         128, 44100, true},
        {"confirmed by the end of the file", Mp3Builder().text("junk").frames(cbr128, 1), 4, 128,
         44100, true},
        {"confirmed by an ID3v1 tag",
         Mp3Builder().text("junk").frames(mpeg2, 1).bytes(build::id3v1_tag()), 4, 64, 22050, true},
        {"confirmed by an APE tag",
         Mp3Builder().frames(cbr128, 1).bytes(build::ape_tag(10)).text("junk"), 0, 128, 44100,
         true},
        {"nothing confirmed: the first valid header stands in",
         Mp3Builder().text("junk").bytes(false_sync).text("more junk").frames(cbr128, 1).cut(5), 4,
         32, 22050, false},
        {"a false sync whose frame runs past the first view",
         Mp3Builder()
             .bytes(std::vector<std::uint8_t>(16 * 1024 - 100, 0x11))
             .bytes(false_sync)
             .zeros(3000)
             .frames(mpeg2, 2),
         16 * 1024 - 96 + 3000, 64, 22050, true},
    };
    for (const Case& c : cases) {
        auto got = first(c.file);
        ASSERT_TRUE(got.has_value()) << c.what << ": " << got.error();
        EXPECT_EQ(got->offset, c.offset) << c.what;
        EXPECT_EQ(got->bitrate_kbps, c.kbps) << c.what;
        EXPECT_EQ(got->sample_rate, c.rate) << c.what;
        EXPECT_EQ(got->confirmed, c.confirmed) << c.what;
        // The one walk of read_audio_info takes the same header.
        SpanSource source(c.file.data());
        auto info = read_audio_info(source);
        ASSERT_TRUE(info.first_frame.has_value()) << c.what;
        EXPECT_EQ(info.first_frame->offset, c.offset) << c.what;
        EXPECT_EQ(info.first_frame->confirmed, c.confirmed) << c.what;
    }
}

TEST(FirstFrame, OneWalkChecksTheFirstFrameAsTheReaderDoes) {
    // The walk reaches these headers over zeros and tags only; read_audio_info must still
    // drop a first header that nothing confirms, as the reader does.
    const FrameSpec mono{1, 3, 64, 44100, false, true};
    struct Case {
        const char* what;
        Mp3Builder file;
        std::uint64_t offset;
    };
    // A Xing frame counts as the first frame when audio follows it directly: 10 + 100 = 110. With
    // junk behind it the Xing frame is dropped, and the answer is 417 + 4 = 421. The lone mono
    // frame is dropped in the same way: 208 + 10 = 218.
    const Case cases[] = {
        {"a Xing frame followed by audio",
         Mp3Builder().bytes(build::id3v2_tag(100)).xing(cbr128, 50).frames(cbr128, 50), 110},
        {"a Xing frame followed by junk, then audio",
         Mp3Builder().xing(cbr128, 50).text("junk").frames(cbr128, 50), 421},
        {"a lone frame followed by zeros, then audio of another version",
         Mp3Builder().frames(mono, 1).zeros(10).frames(mpeg2, 3), 218},
        {"frames of one kind throughout", Mp3Builder().zeros(5).frames(mono, 20), 5},
    };
    for (const Case& c : cases) {
        auto reader = first(c.file);
        ASSERT_TRUE(reader.has_value()) << c.what;
        EXPECT_EQ(reader->offset, c.offset) << c.what;
        SpanSource source(c.file.data());
        auto info = read_audio_info(source);
        ASSERT_TRUE(info.first_frame.has_value()) << c.what;
        EXPECT_EQ(info.first_frame->offset, c.offset) << c.what;
    }
}

TEST(FirstFrame, FailsWhenThereIsNoFrame) {
    // In the fourth file 5010 - 4000 = 1010 bytes of tag remain, and two frames bring the total to
    // 1844. The tag still announces 5010, so both frames count as part of it. In the text, neither
    // 0xFF is followed by a byte that completes a sync.
    const Mp3Builder files[] = {
        Mp3Builder(),
        Mp3Builder().bytes(build::id3v2_tag(300)),
        Mp3Builder().text("nothing but text, and a lone \xFF at the end \xFF"),
        Mp3Builder().bytes(build::id3v2_tag(5000)).cut(4000).frames(cbr128, 2), // inside the tag
        Mp3Builder().zeros(100000),
    };
    for (const auto& file : files) {
        auto got = first(file);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), "no MPEG audio frame found");
    }
}

TEST(FirstFrame, FindsAHeaderAcrossViewBoundaries) {
    // Junk long enough that the header, or the frame and the header after it that confirms
    // it, fall across the end of the first view.
    for (std::size_t junk :
         {16 * 1024 - 2, 16 * 1024 - 40, 16 * 1024 - 400, 16 * 1024 + 3, 40000}) {
        // At 2 bytes before 16 KiB the header itself is split. At 400 before it, the frame ends 17
        // bytes past it, so only the confirming header lies beyond. The last two sizes put the
        // first header wholly past 16 KiB.
        Mp3Builder file;
        file.bytes(std::vector<std::uint8_t>(junk, 0x11)).frames(cbr128, 3);
        auto got = first(file);
        ASSERT_TRUE(got.has_value()) << junk;
        EXPECT_EQ(got->offset, junk);
    }
}

TEST(FirstFrame, ReadsNoFurtherThanTheFirstFrame) {
    brumo::test::TempDir dir;
    Mp3Builder file;
    file.bytes(build::id3v2_tag(1'500'000)).frames(cbr128, 10000); // big cover, 4 MB of audio
    brumo::test::write_file(dir / "a.mp3", file.data());
    auto source = brumo::mp3::FileSource::open(dir / "a.mp3").value();
    auto got = read_first_frame(source);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->offset, 1'500'010u);
    // The limit is in blocks, so it follows block_size if that changes.
    EXPECT_LE(source.bytes_read(), 3 * brumo::mp3::FileSource::block_size);
}

TEST(FirstFrame, FindsFramesPastFourGibibytes) {
    // A sparse file: an APE tag whose size field reaches past 4 GiB, then frames. Both readers
    // jump over the tag, so the hole is never read.
    brumo::test::TempDir dir;
    const std::uint32_t tag_size = 0xFFFFFFF0u;
    // ape_tag(0) is a header and a footer, 64 bytes; the resize drops the footer.
    std::vector<std::uint8_t> header = build::ape_tag(0);
    header.resize(32); // the header only; its size field is set below
    for (int i = 0; i < 4; ++i) {
        // The size field is little-endian at bytes 12 to 15, so 0xFFFFFFF0 is stored as F0 FF FF
        // FF.
        header[12 + i] = static_cast<std::uint8_t>(tag_size >> (8 * i));
    }
    // The size field leaves out the 32-byte header, which is added here. The sum must be 64 bits
    // wide: it is 2^32 + 16, and in 32 bits it would wrap to 16.
    const std::uint64_t audio_at = 32 + std::uint64_t{tag_size};
    ASSERT_GT(audio_at, std::uint64_t{1} << 32);
    Mp3Builder audio;
    audio.frames(cbr128, 3);
    brumo::test::write_file(dir / "big.mp3", header);
    {
        // The inner scope ends the handle's life before the file is opened again for reading.
        // Writing at audio_at, far past the 32 bytes present, is what makes the hole.
        auto file = brumo::platform::File::open_read_write(dir / "big.mp3").value();
        if (!file.write_at(audio_at, audio.data())) {
            GTEST_SKIP() << "no sparse file of 4 GiB here";
        }
    }
    auto source = brumo::mp3::FileSource::open(dir / "big.mp3").value();
    auto got = read_first_frame(source);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->offset, audio_at);
    EXPECT_TRUE(got->confirmed);
    // A new source, so that bytes_read below counts this walk alone.
    auto again = brumo::mp3::FileSource::open(dir / "big.mp3").value();
    auto info = read_audio_info(again);
    ASSERT_TRUE(info.duration.has_value()) << info.duration.error();
    EXPECT_EQ(info.duration->frames, 3u);
    ASSERT_TRUE(info.first_frame.has_value());
    EXPECT_EQ(info.first_frame->offset, audio_at);
    EXPECT_LE(again.bytes_read(), 4 * brumo::mp3::FileSource::block_size);
}
