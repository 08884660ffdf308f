/*
 * Checks how measure_duration turns a stream into seconds, either from the frame count in a Xing
 * or Info header or by walking from frame to frame. Mp3Builder lays out frames, tags, zeros and
 * junk in memory, and a byte source hands them to the parser. Most results are compared with a
 * frame count times the samples per frame over the sampling frequency, and errors with the exact
 * byte where the walk stopped. Two special sources count the parser's calls or fail each read, and
 * the last test goes through a real file to limit how many bytes are read.
 */
#include "mp3/mpeg/mpeg.hpp"
#include "platform/platform.hpp"
#include "support/mpeg_builder.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using namespace brumo::mpeg;
using brumo::mp3::SpanSource;
namespace build = brumo::test::mpeg;
using build::FrameSpec;
using build::Mp3Builder;

namespace {

// A frame of this kind is 144 * 128000 / 44100 = 417 bytes, rounded down, and holds 1152 samples.
// The byte positions in the error table and the cut lengths below depend on that 417.
const FrameSpec cbr128{1, 3, 128, 44100};

// Multiplies first and divides once, so there is a single rounding. Thirty frames of cbr128 give
// 34560 / 44100, about 0.784 s.
double seconds_of(int frames, const FrameSpec& spec) {
    return static_cast<double>(frames) * build::samples_per_frame(spec) / spec.sample_rate;
}

// A builder made in the call's argument lives until the caller's full expression ends, so its
// bytes outlast the source that reads them here.
std::expected<Duration, std::string> measure(const Mp3Builder& file) {
    SpanSource source(file.data());
    return measure_duration(source);
}

// Counts the calls a parser makes and the furthest byte it asked for.
class CountingSource final : public brumo::mp3::ByteSource {
  public:
    explicit CountingSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override {
        ++calls;
        // Takes the end of the range asked for, not of the bytes delivered, so it can lie past the
        // end of the file.
        furthest = std::max(furthest, offset + out.size());
        return inner_.read_at(offset, out);
    }
    std::expected<std::span<const std::uint8_t>, std::error_code>
    view(std::uint64_t offset, std::size_t length) override {
        // Views count as calls just as reads do, so the limit on calls holds whichever way the
        // parser fetches its bytes.
        ++calls;
        furthest = std::max(furthest, offset + length);
        return inner_.view(offset, length);
    }
    int calls = 0;
    std::uint64_t furthest = 0;

  private:
    SpanSource inner_;
};

// Only size and read_at are overridden, so a view goes through the base class.
class FailingSource final : public brumo::mp3::ByteSource {
  public:
    // The size must not be 0: an empty source is a valid file of 0 seconds, and the parser could
    // finish without reading.
    std::uint64_t size() const override { return 100000; }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t,
                                                        std::span<std::uint8_t>) override {
        return std::unexpected(std::error_code(EIO, std::system_category()));
    }
};

} // namespace

TEST(Duration, IsTheSumOfSamplesOverTheSamplingFrequency) {
    // Covers MPEG-1, 2 and 2.5 (written 25) and layers 1 to 3, since the samples per frame depend
    // on both: 1152 for MPEG-1 layer 3, 576 for MPEG-2 layer 3, 384 for layer 1.
    const FrameSpec specs[] = {
        cbr128,
        {1, 3, 320, 48000},
        {1, 3, 32, 32000, false, true},
        {2, 3, 64, 22050},
        {2, 3, 8, 16000},
        {25, 3, 32, 11025},
        {25, 3, 8, 8000},
        {1, 2, 192, 44100},
        {2, 2, 64, 24000},
        {1, 1, 384, 44100},
        {2, 1, 128, 22050},
    };
    for (const FrameSpec& spec : specs) {
        auto d = measure(Mp3Builder().frames(spec, 250));
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_DOUBLE_EQ(d->seconds, seconds_of(250, spec))
            << spec.version << " layer " << spec.layer << " " << spec.bitrate_kbps;
        EXPECT_EQ(d->frames, 250u);
        EXPECT_FALSE(d->from_xing);
        EXPECT_FALSE(d->last_frame_cut_short);
    }
}

TEST(Duration, AddsFramesOfEveryBitRateAndPadding) {
    Mp3Builder file;
    // The frames are 417, 418 (padded), 1044 and 104 bytes long, so a walk that gets one length
    // wrong loses the next header. The duration depends only on their number, 25, as each holds
    // 1152 samples.
    file.frames({1, 3, 128, 44100}, 10)
        .frames({1, 3, 128, 44100, true}, 7)
        .frames({1, 3, 320, 44100}, 5)
        .frames({1, 3, 32, 44100}, 3);
    auto d = measure(file);
    ASSERT_TRUE(d.has_value()) << d.error();
    EXPECT_DOUBLE_EQ(d->seconds, 25 * 1152.0 / 44100);
}

TEST(Duration, AWholeNumberOfSecondsStaysWhole) {
    // 2500 frames of 1152 samples at 48 kHz are exactly 60 s; a running sum of 0.024 would
    // come out a hair below and be cut to 59 by the caller.
    auto d = measure(Mp3Builder().frames({1, 3, 128, 48000}, 2500));
    ASSERT_TRUE(d.has_value());
    // Compares exactly, because the caller's cut to whole seconds leaves no room for even the
    // smallest error.
    EXPECT_EQ(d->seconds, 60.0);
    // The builder and the source are both temporaries that live until this whole expression ends.
    // Dereferencing the unique_ptr gives an lvalue to pass on.
    EXPECT_EQ(static_cast<std::uint64_t>(
                  compute_duration(*std::make_unique<SpanSource>(
                                       Mp3Builder().frames({1, 3, 128, 48000}, 2500).data()))
                      .value()),
              60u);
}

TEST(Duration, TakesTheXingOrInfoFrameCountAndStopsReadingThere) {
    for (bool info : {false, true}) {
        Mp3Builder file;
        // The header claims 10000 frames and only 3 follow, so the expected count can come from
        // nowhere but the header. Walking on would reach the text and fail.
        file.bytes(build::id3v2_tag(500)).xing(cbr128, 10000, info).frames(cbr128, 3);
        file.text("this is not audio, and the calculator never gets here");
        CountingSource source(file.data());
        auto d = measure_duration(source);
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_TRUE(d->from_xing);
        EXPECT_EQ(d->frames, 10000u);
        EXPECT_DOUBLE_EQ(d->seconds, seconds_of(10000, cbr128));
    }
}

TEST(Duration, ReadsAXingCountOfAnMpeg2File) {
    const FrameSpec spec{2, 3, 64, 24000, false, true};
    // Had the frames been walked, the Xing frame would be counted too and give 401. The expected
    // 400 * 576 / 24000 = 9.6 s shows that the header's count was used.
    auto d = measure(Mp3Builder().xing(spec, 400).frames(spec, 400));
    ASSERT_TRUE(d.has_value());
    EXPECT_DOUBLE_EQ(d->seconds, 400 * 576.0 / 24000);
}

TEST(Duration, CountsFramesWhenTheXingHeaderHasNoUsableCount) {
    // No frame-count flag, or a count of 0: the frames themselves decide.
    auto without = measure(Mp3Builder().xing(cbr128, std::nullopt).frames(cbr128, 20));
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->from_xing);
    // The frame that carries the Xing header counts as an ordinary one here: 1 + 20 = 21.
    EXPECT_EQ(without->frames, 21u);
    auto zero = measure(Mp3Builder().xing(cbr128, 0).frames(cbr128, 20));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->frames, 21u);
}

TEST(Duration, SkipsZerosAndTagsWhereverAFrameHeaderIsExpected) {
    const double expected = seconds_of(30, cbr128);
    // Each file holds 30 whole frames, whatever lies before, between or after them, so one
    // expected duration serves for all.
    const Mp3Builder files[] = {
        Mp3Builder().bytes(build::id3v2_tag(1000)).frames(cbr128, 30),
        Mp3Builder().bytes(build::id3v2_tag(1000, 4, true)).zeros(700).frames(cbr128, 30),
        Mp3Builder()
            .bytes(build::id3v2_tag(10, 3))
            .bytes(build::id3v2_tag(20, 2))
            .frames(cbr128, 30),
        Mp3Builder().frames(cbr128, 10).bytes(build::id3v2_tag(50)).frames(cbr128, 20),
        Mp3Builder().frames(cbr128, 10).zeros(3).frames(cbr128, 20).zeros(5000),
        Mp3Builder().frames(cbr128, 30).bytes(build::id3v1_tag()),
        Mp3Builder().frames(cbr128, 30).bytes(build::ape_tag(200)).bytes(build::id3v1_tag()),
        Mp3Builder().bytes(build::ape_tag(40)).frames(cbr128, 30),
        Mp3Builder().frames(cbr128, 15).bytes(build::id3v1_tag()).frames(cbr128, 15),
        Mp3Builder().frames(cbr128, 30).bytes(build::id3v2_tag(300, 4, true)),
        Mp3Builder().zeros(200000).frames(cbr128, 30), // zeros longer than one view
    };
    int index = 0;
    for (const auto& file : files) {
        auto d = measure(file);
        ASSERT_TRUE(d.has_value()) << "file " << index << ": " << d.error();
        EXPECT_DOUBLE_EQ(d->seconds, expected) << "file " << index;
        EXPECT_FALSE(d->last_frame_cut_short) << "file " << index;
        ++index;
    }
}

TEST(Duration, ALastFrameCutShortLeavesTheWholeFramesBeforeIt) {
    struct Case {
        const char* what;
        Mp3Builder file;
        int whole_frames;
    };
    // cut drops bytes from the end of what has been built so far, so its place in the chain
    // matters. A cut of 50 leaves 367 bytes of the last frame, and a tag added next starts where
    // frame data should still be. In "only the header left", 417 - 413 = 4 bytes remain of a 41st
    // frame, so 40 whole ones stand before it.
    const Case cases[] = {
        {"cut inside the body", Mp3Builder().frames(cbr128, 40).cut(100), 39},
        {"cut one byte short", Mp3Builder().frames(cbr128, 40).cut(1), 39},
        {"only the header left",
         Mp3Builder().frames(cbr128, 40).bytes(build::frame(cbr128)).cut(413), 40},
        {"half a header left", Mp3Builder().frames(cbr128, 40).text("\xFF\xFB"), 40},
        {"one sync byte left", Mp3Builder().frames(cbr128, 40).text("\xFF"), 40},
        {"tagged after the cut", Mp3Builder().frames(cbr128, 40).cut(200).bytes(build::id3v1_tag()),
         39},
        {"APE and ID3v1 after the cut",
         Mp3Builder()
             .frames(cbr128, 40)
             .cut(200)
             .bytes(build::ape_tag(60))
             .bytes(build::id3v1_tag()),
         39},
        {"ID3v1 beginning inside the last frame",
         Mp3Builder().frames(cbr128, 40).cut(50).bytes(build::id3v1_tag()), 39},
        {"appended ID3v2 beginning inside the last frame",
         Mp3Builder().frames(cbr128, 40).cut(50).bytes(build::id3v2_tag(100, 4, true)), 39},
        {"appended ID3v2 without footer beginning inside the last frame",
         Mp3Builder().frames(cbr128, 40).cut(50).bytes(build::id3v2_tag(100, 3)), 39},
        {"the same with ID3v1 after it",
         Mp3Builder()
             .frames(cbr128, 40)
             .cut(50)
             .bytes(build::id3v2_tag(100, 3))
             .bytes(build::id3v1_tag()),
         39},
        {"a lone frame cut short",
         Mp3Builder().bytes(build::id3v2_tag(30)).frames(cbr128, 1).cut(5), 0},
    };
    for (const Case& c : cases) {
        auto d = measure(c.file);
        ASSERT_TRUE(d.has_value()) << c.what << ": " << d.error();
        EXPECT_DOUBLE_EQ(d->seconds, seconds_of(c.whole_frames, cbr128)) << c.what;
        // A frame cut short is no error: it is left out of the count and reported by the flag. For
        // the lone frame that means success with 0 frames.
        EXPECT_EQ(d->frames, static_cast<std::uint64_t>(c.whole_frames)) << c.what;
        EXPECT_TRUE(d->last_frame_cut_short) << c.what;
    }
}

TEST(Duration, FailsOnAnythingElseWhereAFrameHeaderIsExpected) {
    // Overwrites the four header bytes of a valid frame, highest byte first, and leaves the body
    // alone. 0xFFFB9000 would be an ordinary cbr128 header, and each case below changes one field
    // of it.
    auto with_header = [](std::uint32_t bits) {
        std::vector<std::uint8_t> bytes = build::frame(cbr128);
        bytes[0] = static_cast<std::uint8_t>(bits >> 24);
        bytes[1] = static_cast<std::uint8_t>(bits >> 16);
        bytes[2] = static_cast<std::uint8_t>(bits >> 8);
        bytes[3] = static_cast<std::uint8_t>(bits);
        return bytes;
    };
    struct Case {
        const char* what;
        Mp3Builder file;
        std::string error;
    };
    // Positions are multiples of 417: 5 frames end at 2085, 2 at 834, 3 at 1251. The broken ID3v2
    // size has the top bit set in each byte, which that format doesn't allow, so it isn't skipped
    // as a tag. In the last case the tag doesn't reach the end of the file, so the 40th frame is
    // taken at full length and the next header is looked for at 40 * 417 = 16680, inside the tag.
    const Case cases[] = {
        {"stray bytes between frames",
         Mp3Builder().frames(cbr128, 5).text("junk").frames(cbr128, 5),
         "no frame header at byte 2085"},
        {"junk before the first frame", Mp3Builder().text("RIFF....").frames(cbr128, 5),
         "no frame header at byte 0"},
        {"reserved version", Mp3Builder().frames(cbr128, 2).bytes(with_header(0xFFEB9000)),
         "reserved MPEG version at byte 834"},
        {"reserved layer", Mp3Builder().bytes(with_header(0xFFF99000)), "reserved layer at byte 0"},
        {"bit-rate index 15", Mp3Builder().bytes(with_header(0xFFFBF000)),
         "bit-rate index 15 at byte 0"},
        {"free format", Mp3Builder().bytes(with_header(0xFFFB0000)), "free-format frame at byte 0"},
        {"reserved sampling frequency", Mp3Builder().bytes(with_header(0xFFFB9C00)),
         "reserved sampling frequency at byte 0"},
        {"a broken ID3v2 header",
         Mp3Builder().text("ID3\x04").zeros(2).text("\x80\x80\x80\x80").frames(cbr128, 3),
         "no frame header at byte 0"},
        {"a trailing byte that cannot start a header", Mp3Builder().frames(cbr128, 3).text("x"),
         "no frame header at byte 1251"},
        {"an ID3v2 header inside the last frame that does not end the file",
         Mp3Builder().frames(cbr128, 40).cut(50).bytes(build::id3v2_tag(100, 3)).text("junk"),
         "no frame header at byte 16680"},
    };
    for (const Case& c : cases) {
        auto d = measure(c.file);
        ASSERT_FALSE(d.has_value()) << c.what;
        EXPECT_EQ(d.error(), c.error) << c.what;
    }
}

TEST(Duration, EndsWhereTheFileEndsBetweenFrames) {
    // No bytes at all, or a tag alone, is a success with 0 seconds, not an error.
    auto empty = measure(Mp3Builder());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->seconds, 0.0);
    auto tag_only = measure(Mp3Builder().bytes(build::id3v2_tag(100)));
    ASSERT_TRUE(tag_only.has_value());
    EXPECT_EQ(tag_only->seconds, 0.0);
    // A tag that claims more bytes than there are closes the walk.
    auto long_tag = measure(Mp3Builder().frames(cbr128, 8).bytes(build::id3v2_tag(5000)).cut(4000));
    ASSERT_TRUE(long_tag.has_value());
    EXPECT_DOUBLE_EQ(long_tag->seconds, seconds_of(8, cbr128));
}

TEST(Duration, ReportsAReadError) {
    FailingSource source;
    auto d = measure_duration(source);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error(), "read error: " + brumo::platform::system_error_text(
                                              {5, std::system_category()})); // EIO on Linux
}

TEST(Duration, WalksAWholeFileInAFewLargeViews) {
    Mp3Builder file;
    file.bytes(build::id3v2_tag(3000)).frames(cbr128, 5000); // about 2 MB, no Xing header
    CountingSource source(file.data());
    auto d = measure_duration(source);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->frames, 5000u);
    // The frames take 5000 * 417 = 2085000 bytes, so fewer than 20 calls means more than 100000
    // bytes a call on average.
    EXPECT_LT(source.calls, 20); // not one call per frame
}

TEST(Duration, ReadsEveryByteOfAFileOnceThroughAFileSource) {
    brumo::test::TempDir dir;
    Mp3Builder file;
    file.bytes(build::id3v2_tag(3000)).frames(cbr128, 5000);
    brumo::test::write_file(dir / "a.mp3", file.data());
    auto source = brumo::mp3::FileSource::open(dir / "a.mp3").value();
    auto d = measure_duration(source);
    ASSERT_TRUE(d.has_value());
    EXPECT_DOUBLE_EQ(d->seconds, seconds_of(5000, cbr128));
    // The total stays within the file size only if no part is read twice, for instance when a
    // frame lies across the border of two blocks.
    EXPECT_LE(source.bytes_read(), file.size());

    // With a Xing count only the first blocks are read.
    Mp3Builder vbr;
    vbr.bytes(build::id3v2_tag(3000)).xing(cbr128, 5000).frames(cbr128, 5000);
    brumo::test::write_file(dir / "b.mp3", vbr.data());
    auto xing_source = brumo::mp3::FileSource::open(dir / "b.mp3").value();
    ASSERT_TRUE(measure_duration(xing_source).has_value());
    // The limit is given in blocks, so it follows a change of block_size. The 5000 frames after
    // the header are there to make a full walk go far beyond it.
    EXPECT_LE(xing_source.bytes_read(), 6 * brumo::mp3::FileSource::block_size);
}
