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

const FrameSpec cbr128{1, 3, 128, 44100};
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

TEST(FirstFrame, StepsOverASyncInsideATagButNotOneInJunk) {
    // A sync pattern in the tag's body is stepped over with the tag.
    auto tag = build::id3v2_tag(64);
    const std::uint8_t sync[] = {0xFF, 0xF3, 0x40, 0x00}; // MPEG-2 Layer III, 8 kbit/s
    std::copy(std::begin(sync), std::end(sync), tag.begin() + 20);
    auto in_tag = first(Mp3Builder().bytes(tag).frames(cbr128, 1));
    ASSERT_TRUE(in_tag.has_value());
    EXPECT_EQ(in_tag->bitrate_kbps, 128u);
    // In junk, the same bytes are a valid header, and the search takes them.
    auto in_junk = first(Mp3Builder().text("junk").bytes({sync, sync + 4}).frames(cbr128, 1));
    ASSERT_TRUE(in_junk.has_value());
    EXPECT_EQ(in_junk->offset, 4u);
    EXPECT_EQ(in_junk->bitrate_kbps, 32u);
    EXPECT_EQ(in_junk->sample_rate, 22050u);
}

TEST(FirstFrame, FailsWhenThereIsNoFrame) {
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
    // Junk long enough that the header falls across the end of the first view.
    for (std::size_t junk : {16 * 1024 - 2, 16 * 1024 - 40, 16 * 1024 + 3, 40000}) {
        Mp3Builder file;
        file.bytes(std::vector<std::uint8_t>(junk, 0x11)).frames(cbr128, 1);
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
    EXPECT_LE(source.bytes_read(), 3 * brumo::mp3::FileSource::block_size);
}
