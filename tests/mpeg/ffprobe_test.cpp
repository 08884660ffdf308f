// Files encoded by lame and ffmpeg, measured by ffprobe and by us.

#include "mp3/mpeg/mpeg.hpp"
#include "support/temp_dir.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace brumo::mpeg;
using brumo::test::run_command;

namespace {

// Single quotes make the shell take spaces and special characters in the path literally. Nothing
// is escaped, so the path must hold no single quote of its own.
std::string quoted(const std::filesystem::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

// Asks about the first audio stream only. With nw=1 ffprobe prints plain key=value lines without
// section markers, so "sample_rate=44100" becomes the pair sample_rate and 44100. The exit status
// is not looked at here: a run that prints nothing gives an empty map.
std::map<std::string, std::string> ffprobe(const std::filesystem::path& file) {
    std::string out;
    run_command("ffprobe -v error -select_streams a:0 -show_entries "
                "format=duration:stream=bit_rate,sample_rate -of default=nw=1 " +
                    quoted(file),
                &out);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (auto eq = line.find('='); eq != std::string::npos) {
            // emplace keeps the first value if a key is printed twice.
            fields.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return fields;
}

class FfprobeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"sox", "lame", "ffmpeg", "ffprobe"}) {
            BRUMO_REQUIRE_PROGRAM(tool);
        }
        wav_ = dir_ / "tone.wav";
        // Two sines give a stereo file, 440 Hz on one channel and 660 Hz on the other. A fatal
        // failure in SetUp keeps the test body from running without its input.
        ASSERT_EQ(run_command("sox -n -r 44100 -c 2 " + quoted(wav_) +
                              " synth 7.3 sine 440 sine 660 2>/dev/null"),
                  0);
    }
    // The command must hold both {in} and {out}, since replace throws when find returns npos. The
    // counts 4 and 5 are the lengths of the two placeholders. A failed encoder is a non-fatal
    // failure, so the path is returned even then.
    std::filesystem::path encode(const std::string& name, const std::string& command) {
        auto out = dir_ / name;
        std::string line = command;
        line.replace(line.find("{in}"), 4, quoted(wav_));
        line.replace(line.find("{out}"), 5, quoted(out));
        EXPECT_EQ(run_command(line + " >/dev/null 2>&1"), 0) << line;
        return out;
    }

    brumo::test::TempDir dir_;
    std::filesystem::path wav_;
};

} // namespace

TEST_F(FfprobeTest, DurationAndFirstFrameAgreeWithFfprobe) {
    struct Case {
        const char* name;
        const char* command;
        bool constant; // the first frame's bit rate is the stream's
    };
    // The --resample values bring in the MPEG-2 and MPEG-2.5 rates, -write_xing 0 leaves out the
    // frame that would carry a frame count, and -m m -p gives mono with a CRC.
    const Case cases[] = {
        {"cbr_info.mp3", "lame --quiet -b 128 {in} {out}", true},
        {"vbr_xing.mp3", "lame --quiet -V 4 {in} {out}", false},
        {"mpeg2.mp3", "lame --quiet -b 64 --resample 22.05 {in} {out}", true},
        {"mpeg25.mp3", "lame --quiet -b 32 --resample 11.025 {in} {out}", true},
        {"no_header.mp3", "ffmpeg -y -i {in} -c:a libmp3lame -b:a 192k -write_xing 0 {out}", true},
        {"mono_crc.mp3", "lame --quiet -m m -p -b 96 {in} {out}", true},
    };
    for (const Case& c : cases) {
        auto file = encode(c.name, c.command);
        auto probe = ffprobe(file);
        // Must come before std::stod: operator[] would insert an empty string for a missing key,
        // and stod throws on that.
        ASSERT_TRUE(probe.count("duration")) << c.name;
        auto source = brumo::mp3::FileSource::open(file).value();
        auto duration = compute_duration(source);
        ASSERT_TRUE(duration.has_value()) << c.name << ": " << duration.error();
        // ffprobe leaves out the encoder's delay and padding that the LAME header records.
        EXPECT_NEAR(*duration, std::stod(probe["duration"]), 0.1) << c.name;
        // A second source, so this read starts from one that compute_duration has not touched.
        auto again = brumo::mp3::FileSource::open(file).value();
        auto first = read_first_frame(again);
        ASSERT_TRUE(first.has_value()) << c.name;
        EXPECT_EQ(std::to_string(first->sample_rate), probe["sample_rate"]) << c.name;
        // With -V 4 the bit rate changes from frame to frame, so one frame says nothing about the
        // stream's. For the others 128 kbit/s becomes "128000", the text ffprobe prints.
        if (c.constant) {
            EXPECT_EQ(std::to_string(first->bitrate_kbps * 1000), probe["bit_rate"]) << c.name;
        }
    }
}

TEST_F(FfprobeTest, AFileCutInsideItsLastFrameKeepsItsDuration) {
    auto file =
        encode("cut.mp3", "ffmpeg -y -i {in} -c:a libmp3lame -b:a 128k -write_xing 0 {out}");
    auto size = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, size - 200); // a 417-byte frame loses its end
    auto source = brumo::mp3::FileSource::open(file).value();
    auto duration = measure_duration(source);
    ASSERT_TRUE(duration.has_value()) << duration.error();
    EXPECT_TRUE(duration->last_frame_cut_short);
    // ffprobe measures the file after the cut too. One frame lasts 1152 / 44100 = 0.026 s, so the
    // tolerance of 0.1 s holds whether or not the cut frame is counted.
    EXPECT_NEAR(duration->seconds, std::stod(ffprobe(file)["duration"]), 0.1);
}

// A plain TEST without the fixture, because these files exist already and no encoder is needed.
TEST(FfprobeCorpus, TheFirstFrameAfterJunkIsTheOneFfprobeDecodes) {
    BRUMO_REQUIRE_PROGRAM("ffprobe");
    // Junk with false frame syncs before the first real frame.
    const std::filesystem::path corpus = BRUMO_CORPUS_DIR;
    for (const char* name : {"taglib/garbage.mp3", "taglib/invalid-frames1.mp3",
                             "taglib/invalid-frames2.mp3", "taglib/invalid-frames3.mp3"}) {
        auto probe = ffprobe(corpus / name);
        auto source = brumo::mp3::FileSource::open(corpus / name).value();
        auto first = read_first_frame(source);
        ASSERT_TRUE(first.has_value()) << name;
        EXPECT_TRUE(first->confirmed) << name;
        // The ffprobe query returns no offset, so sampling frequency and bit rate together
        // identify the frame.
        EXPECT_EQ(std::to_string(first->sample_rate), probe["sample_rate"]) << name;
        EXPECT_EQ(std::to_string(first->bitrate_kbps * 1000), probe["bit_rate"]) << name;
    }
}
