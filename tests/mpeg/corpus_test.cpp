// Real files of other people's encoders and taggers (see ../shared/corpus/README.md).

#include "mp3/mpeg/mpeg.hpp"
#include "support/mpeg_plain_search.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace brumo::mpeg;

namespace {

const std::filesystem::path corpus = BRUMO_CORPUS_DIR;

struct Expected {
    const char* file;
    std::optional<double> seconds;                                // absent: the calculator fails
    std::optional<std::pair<std::uint32_t, std::uint32_t>> first; // kbit/s, Hz
};

// Durations agree with ffprobe's where it counts frames or reads a Xing/Info count; where
// ffprobe estimates from the bit rate (no VBR header) ours is the exact frame count.
const Expected expected[] = {
    {"taglib/lame_cbr.mp3", 1887.164, {{64, 44100}}},  // "Info" count; audio truncated
    {"taglib/lame_vbr.mp3", 1887.164, {{128, 44100}}}, // "Xing" count
    {"taglib/mpeg2.mp3", 5387.285, {{64, 22050}}},     // MPEG-2 with Xing
    {"taglib/bladeenc.mp3", 3.553, {{64, 44100}}},     // no VBR header: 136 frames
    {"taglib/ape.mp3", 2.038, {{32, 44100}}},          // APE tag after a cut frame
    {"taglib/ape-id3v1.mp3", 2.038, {{32, 44100}}},
    {"taglib/ape-id3v2.mp3", 2.038, {{32, 44100}}},
    {"taglib/xing.mp3", 2.038, {{32, 44100}}},             // last frame cut short
    {"taglib/duplicate_id3v2.mp3", 0.131, {{128, 44100}}}, // two tags, then 5 frames
    // Junk first, with false syncs in it: the first frame is the one ffprobe decodes first.
    {"taglib/garbage.mp3", std::nullopt, {{64, 44100}}},
    {"taglib/invalid-frames1.mp3", std::nullopt, {{160, 44100}}},
    {"taglib/invalid-frames2.mp3", std::nullopt, {{192, 44100}}},
    {"taglib/invalid-frames3.mp3", std::nullopt, {{320, 44100}}},
    {"taglib/extended-header.mp3", 0.0, std::nullopt},  // a tag and no audio
    {"mutagen/silence-44-s.mp3", 3.736, {{32, 44100}}}, // 143 frames
    {"mutagen/silence-44-s-v1.mp3", 3.736, {{32, 44100}}},
    {"mutagen/silence-44-s-mpeg2.mp3", 3.768, {{64, 24000}}},
    {"mutagen/silence-44-s-mpeg25.mp3", 3.840, {{32, 12000}}},
    {"mutagen/bad-xing.mp3", 0.131, {{48, 44100}}}, // Xing count 0: 5 frames counted
    {"mutagen/id3v1v2-combined.mp3", 0.131, {{160, 44100}}},
    {"mutagen/audacious-trailing-id32-id31.mp3", 3.736, {{32, 44100}}},
    {"mutagen/too-short.mp3", 0.026, {{160, 44100}}},
    {"mutagen/emptyfile.mp3", 0.0, std::nullopt},
};

} // namespace

TEST(Corpus, DurationsAndFirstFramesOfRealFiles) {
    for (const Expected& e : expected) {
        auto path = corpus / e.file;
        auto source = brumo::mp3::FileSource::open(path);
        ASSERT_TRUE(source.has_value()) << path;
        auto duration = compute_duration(*source);
        if (e.seconds) {
            ASSERT_TRUE(duration.has_value()) << e.file << ": " << duration.error();
            EXPECT_NEAR(*duration, *e.seconds, 0.001) << e.file;
        } else {
            EXPECT_FALSE(duration.has_value()) << e.file;
        }
        auto again = brumo::mp3::FileSource::open(path).value();
        auto frame = read_first_frame(again);
        if (e.first) {
            ASSERT_TRUE(frame.has_value()) << e.file << ": " << frame.error();
            EXPECT_EQ(frame->bitrate_kbps, e.first->first) << e.file;
            EXPECT_EQ(frame->sample_rate, e.first->second) << e.file;
        } else {
            EXPECT_FALSE(frame.has_value()) << e.file;
        }
    }
}

namespace {

// read_audio_info must give exactly what the two readers give one by one.
void expect_same_as_separate_readers(std::span<const std::uint8_t> bytes, const std::string& what) {
    brumo::mp3::SpanSource a(bytes), b(bytes), c(bytes);
    auto duration = measure_duration(a);
    auto first = read_first_frame(b);
    auto both = read_audio_info(c);
    ASSERT_EQ(both.duration.has_value(), duration.has_value()) << what;
    if (duration) {
        EXPECT_EQ(both.duration->seconds, duration->seconds) << what;
        EXPECT_EQ(both.duration->frames, duration->frames) << what;
    } else {
        EXPECT_EQ(both.duration.error(), duration.error()) << what;
    }
    ASSERT_EQ(both.first_frame.has_value(), first.has_value()) << what;
    // Every file that has a valid header has a first frame; one that nothing confirms is the
    // first valid header.
    auto plain = brumo::test::mpeg::first_valid_header(bytes);
    ASSERT_EQ(first.has_value(), plain.has_value()) << what;
    if (first && !first->confirmed) {
        EXPECT_EQ(first->offset, *plain) << what;
    }
    if (first) {
        EXPECT_EQ(both.first_frame->confirmed, first->confirmed) << what;
        EXPECT_EQ(both.first_frame->offset, first->offset) << what;
        EXPECT_EQ(both.first_frame->bitrate_kbps, first->bitrate_kbps) << what;
        EXPECT_EQ(both.first_frame->sample_rate, first->sample_rate) << what;
    }
}

} // namespace

TEST(Corpus, OneWalkGivesWhatTheTwoReadersGive) {
    for (const char* folder : {"taglib", "mutagen"}) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            expect_same_as_separate_readers(bytes, entry.path().filename().string());
            // The same file with its first bytes gone, so that most start in the middle.
            for (std::size_t skip : {1, 7, 100, 1000}) {
                if (skip < bytes.size()) {
                    expect_same_as_separate_readers(std::span(bytes).subspan(skip),
                                                    entry.path().filename().string() + " from " +
                                                        std::to_string(skip));
                }
            }
        }
    }
}

TEST(Corpus, EveryFileEndsCleanly) {
    // Whatever the result, both readers finish on every sample without a fault.
    for (const char* folder : {"taglib", "mutagen"}) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
            auto source = brumo::mp3::FileSource::open(entry.path());
            ASSERT_TRUE(source.has_value()) << entry.path();
            auto duration = measure_duration(*source);
            if (duration) {
                EXPECT_TRUE(std::isfinite(duration->seconds));
                EXPECT_GE(duration->seconds, 0.0);
            }
            auto again = brumo::mp3::FileSource::open(entry.path()).value();
            (void)read_first_frame(again);
        }
    }
}
