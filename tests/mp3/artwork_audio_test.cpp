// get_mp3_artwork and read_audio_file.

#include "mp3/commands.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <gtest/gtest.h>

namespace brumo::mp3 {
namespace {

using test::Bytes;
using test::id3v2_tag;
using test::mpeg_audio;
using test::picture_frame;
using test::text_frame;

// Checks the two commands that return file contents as Base64: a tag's picture as a data URL, and
// a whole file as bare text. The helper artwork() writes a tag followed by a little audio, runs
// the command and returns the optional it gave. The commands treat trouble differently: for
// artwork an unusable file is a success without a value, while read_audio_file returns an error
// text.
class ArtworkTest : public ::testing::Test {
  protected:
    test::LogFolder logs;
    test::TempDir music;

    std::optional<std::string> artwork(const std::string& name, const Bytes& tag) {
        const auto p = (music / name).string();
        test::write_file(p, test::concat(tag, mpeg_audio({.frames = 5})));
        auto result = get_mp3_artwork(p);
        EXPECT_TRUE(result);
        // An error would look like "no picture" here, which is why the check above reports it
        // separately.
        return result ? *result : std::nullopt;
    }
};

TEST_F(ArtworkTest, FirstPictureOfAnyTypeAsDataUrl) {
    // The contents differ so that the text shows which picture was taken: abc encodes to YWJj, a
    // single a to YQ==. In the first case the back cover wins merely by standing first in the tag.
    const Bytes back = {'a', 'b', 'c'};
    const Bytes front = {'a'};
    EXPECT_EQ(artwork("back-first.mp3", id3v2_tag(3, {text_frame("TIT2", "x", 0),
                                                      picture_frame("image/png", 4, "", back),
                                                      picture_frame("image/jpeg", 3, "", front)})),
              "data:image/png;base64,YWJj");
    // Two front covers with the same description encoding: the later one replaces the earlier.
    EXPECT_EQ(artwork("two-fronts.mp3", id3v2_tag(4, {picture_frame("image/jpeg", 3, "", back),
                                                      picture_frame("image/gif", 3, "", front)})),
              "data:image/gif;base64,YQ==");
    // The MIME type exactly as stored, also when empty; an empty picture has no Base64 text.
    EXPECT_EQ(artwork("empty-mime.mp3", id3v2_tag(4, {picture_frame("", 0, "d", back)})),
              "data:;base64,YWJj");
    EXPECT_EQ(artwork("empty-data.mp3", id3v2_tag(4, {picture_frame("image/png", 3, "", {})})),
              "data:image/png;base64,");
}

TEST_F(ArtworkTest, NullWithoutPictureTagOrFileAndNeverAnError) {
    EXPECT_EQ(artwork("no-picture.mp3", id3v2_tag(4, {text_frame("TIT2", "t")})), std::nullopt);
    EXPECT_EQ(artwork("no-tag.mp3", {}), std::nullopt);
    EXPECT_EQ(artwork("unreadable.mp3", test::unreadable_tag()), std::nullopt);
    const std::string missing = (music / "missing.mp3").string();
    auto result = get_mp3_artwork(missing);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
    // The length is passed because a plain literal would end at the NUL and name the file "a".
    EXPECT_EQ(get_mp3_artwork(std::string("a\0b", 3)), std::nullopt);
    // Searched, not compared whole, since the earlier calls in this test share the log.
    EXPECT_NE(logs.log().find("DEBUG: Command get_mp3_artwork called for: " + missing + "\n"),
              std::string::npos);
}

TEST(ReadAudioFile, EncodesTheWholeFileAndLogsTheCall) {
    test::LogFolder logs;
    test::TempDir dir;
    struct Case {
        std::string content, base64;
    };
    // Lengths 3, 1 and 2 give no, two and one padding signs. The bytes 00 ff fe split into the
    // six-bit values 0, 15, 63 and 62, hence AP/+: the standard alphabet with / and +, and a zero
    // byte does not end the content.
    const Case cases[] = {{"abc", "YWJj"},
                          {"a", "YQ=="},
                          {"ab", "YWI="},
                          {"", ""},
                          {std::string("\0\xff\xfe", 3), "AP/+"}};
    std::string expected_log;
    for (const auto& c : cases) {
        const auto p = (dir / "f.mp3").string();
        test::write_file(p, c.content);
        auto result = read_audio_file(p);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, c.base64);
        expected_log += "DEBUG: Command read_audio_file called for: " + p + "\n";
    }
    EXPECT_EQ(logs.log(), expected_log);
}

TEST(ReadAudioFile, FailureCarriesTheSystemText) {
    test::LogFolder logs;
    test::TempDir dir;
    auto result = read_audio_file((dir / "missing.mp3").string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "ファイル読み込み失敗: " + test::os_error_text(ENOENT, test::win::file_not_found));
    // On POSIX systems a folder can be opened for reading and only the read fails, so the error is
    // EISDIR.
    result = read_audio_file(dir.path().string());
    ASSERT_FALSE(result);
    // Windows does not open a folder for reading at all.
    EXPECT_EQ(result.error(),
              "ファイル読み込み失敗: " + test::os_error_text(EISDIR, test::win::access_denied));
    // The embedded NUL is refused as invalid input; a path cut short there would have named "x"
    // instead.
    result = read_audio_file(std::string("x\0y", 3));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "ファイル読み込み失敗: " + test::os_error_text(EINVAL, test::win::invalid_name));
}

} // namespace
} // namespace brumo::mp3
