// update_mp3_metadata: which frames change, in which order, and what a failure leaves.

#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "platform/platform.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace brumo::mp3 {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::id3v2_tag;
using test::mpeg_audio;
using test::picture_frame;
using test::text_frame;

// Builds the metadata argument for a save. A field left out is nullopt, which the save takes as
// "keep the old frame", while an empty string or a year of 0 is a value to write.
Mp3Metadata edit(std::optional<std::string> title, std::optional<std::string> artist = {},
                 std::optional<std::string> album = {}, std::optional<std::int32_t> year = {}) {
    Mp3Metadata m;
    m.path = "/somewhere/else.mp3"; // never used: the argument names the file
    m.filename = "else.mp3";
    m.title = std::move(title);
    m.artist = std::move(artist);
    m.album = std::move(album);
    m.year = year;
    m.size = 1;
    return m;
}

// Keeps the order of the tag and any repeated ids, so one comparison checks both which frames
// there are and where they stand.
std::vector<std::string> frame_ids(const id3v2::Tag& tag) {
    std::vector<std::string> ids;
    for (const auto& f : tag.frames()) {
        ids.push_back(f.id);
    }
    return ids;
}

// GoogleTest makes a new fixture for each test, so each starts with its own folder. That is why
// the tests can all use the name song.mp3.
class UpdateTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    const Bytes audio = mpeg_audio({.frames = 40});

    // An empty tag gives a file that is audio from its first byte. A second call with the same
    // name replaces the file, which the loops below rely on to start each round from fresh bytes.
    fs::path file(const Bytes& tag, const std::string& name = "song.mp3") {
        const auto p = dir / name;
        test::write_file(p, test::concat(tag, audio));
        return p;
    }

    // EXPECT is used because ASSERT can't return from a function with a result. After a failure
    // the caller gets an empty Tag, so its own checks fail without reading a value that isn't
    // there.
    id3v2::Tag read_back(const fs::path& p) {
        auto tag = id3v2::read_tag_from_path(p);
        EXPECT_TRUE(tag) << (tag ? "" : id3v2::error_text(tag.error()));
        return tag ? *tag : id3v2::Tag{};
    }

    // The bytes after the tag are the audio, unchanged.
    void expect_audio_kept(const fs::path& p) {
        const auto bytes = test::read_file(p);
        // Without this check a file shorter than the audio would put the iterator below before the
        // start of the buffer. A failed ASSERT leaves only this helper, and the calling test goes
        // on.
        ASSERT_GE(bytes.size(), audio.size());
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.end() - audio.size()));
    }
};

TEST_F(UpdateTest, SetsPresentFieldsAndKeepsTheRestInOrderAsVersion24) {
    const Bytes cover = {1, 2, 3, 4};
    const auto p = file(
        id3v2_tag(3, {text_frame("TIT2", "Old", 0), text_frame("TPE1", "Artist", 0),
                      text_frame("TYER", "1999", 0), picture_frame("image/png", 3, "", cover)}));
    ASSERT_TRUE(update_mp3_metadata(p.string(), edit("New")));
    const auto tag = read_back(p);
    EXPECT_EQ(tag.version(), 4);
    // A replaced frame doesn't keep its place. The old TIT2 is taken out and the new one goes to
    // the end, so TIT2, TPE1, TYER, APIC becomes TPE1, TYER, APIC, TIT2.
    EXPECT_EQ(frame_ids(tag), (std::vector<std::string>{"TPE1", "TYER", "APIC", "TIT2"}));
    EXPECT_EQ(tag.first_text("TIT2"), "New");
    EXPECT_EQ(tag.first_text("TPE1"), "Artist");
    EXPECT_EQ(tag.first_text("TYER"), "1999");
    ASSERT_NE(tag.first_picture(), nullptr);
    EXPECT_EQ(tag.first_picture()->data, cover);
    expect_audio_kept(p);
}

TEST_F(UpdateTest, FileWithoutTagGetsTheFourFramesInOrder) {
    const auto p = file({});
    ASSERT_TRUE(update_mp3_metadata(p.string(), edit("T", "A", "L", 5)));
    const auto tag = read_back(p);
    EXPECT_EQ(frame_ids(tag), (std::vector<std::string>{"TIT2", "TPE1", "TALB", "TYER"}));
    // The year is padded to four digits on the way out, and the scan below turns "0005" back into
    // 5.
    EXPECT_EQ(tag.first_text("TYER"), "0005");
    expect_audio_kept(p);
    auto scanned = get_mp3_metadata(p.string());
    ASSERT_TRUE(scanned);
    EXPECT_EQ((*scanned)[0].year, 5);
}

TEST_F(UpdateTest, NothingPresentOnAFileWithoutTagWritesABareHeader) {
    const auto p = file({});
    ASSERT_TRUE(update_mp3_metadata(p.string(), edit(std::nullopt)));
    // Ten bytes: the mark, version 4 with revision 0, no flags, and a size of 0. The audio follows
    // at once, so no padding is added either.
    const Bytes header = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(test::read_file(p), test::concat(header, audio));
}

TEST_F(UpdateTest, EmptyTextWritesAnEmptyFrameAndNullKeepsTheOld) {
    const auto p = file(id3v2_tag(4, {text_frame("TIT2", "Song"), text_frame("TALB", "Album")}));
    // The empty title and the year 0 are both present and so both written, while the album is
    // nullopt and stays.
    ASSERT_TRUE(update_mp3_metadata(p.string(), edit("", std::nullopt, std::nullopt, 0)));
    const auto tag = read_back(p);
    EXPECT_EQ(tag.first_text("TIT2"), "");
    EXPECT_EQ(tag.first_text("TALB"), "Album");
    EXPECT_EQ(tag.first_text("TYER"), "0000");
    auto scanned = get_mp3_metadata(p.string());
    ASSERT_TRUE(scanned);
    // The two zero-like values scan differently: an empty title comes back as an empty string, but
    // the year "0000" comes back as no year.
    EXPECT_EQ((*scanned)[0].title, "");
    EXPECT_EQ((*scanned)[0].year, std::nullopt);
    // The new TIT2 frame is the encoding byte for UTF-8 alone.
    const auto bytes = test::read_file(p);
    // The frame header takes ten bytes: the id, a size of 1 and two flag bytes. The final 3 is the
    // whole body.
    const Bytes empty_tit2 = {'T', 'I', 'T', '2', 0, 0, 0, 1, 0, 0, 3};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), empty_tit2.begin(), empty_tit2.end()),
              bytes.end());
}

TEST_F(UpdateTest, OnlyTheFirstOfTwoFramesWithOneIdIsReplaced) {
    // Different encodings keep both TPE1 frames apart in the reader.
    const auto p = file(id3v2_tag(4, {text_frame("TPE1", "first", 0), text_frame("TIT2", "t"),
                                      text_frame("TPE1", "second", 3)}));
    ASSERT_TRUE(update_mp3_metadata(p.string(), edit(std::nullopt, "new")));
    const auto bytes = test::read_file(p);
    // Searches the raw bytes, since both TPE1 frames have to be told apart by their text. Text
    // that isn't there gives the file size, because std::search then returns the end; the check on
    // "first" uses this.
    const auto find = [&](std::string_view text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin();
    };
    // On disk: TIT2, the second TPE1 where it stood, the new TPE1 at the end.
    EXPECT_EQ(find("first"), static_cast<std::ptrdiff_t>(bytes.size()));
    EXPECT_LT(find("TIT2"), find("second"));
    EXPECT_LT(find("second"), find("new"));
    EXPECT_LT(find("new"), static_cast<std::ptrdiff_t>(bytes.size()));
}

TEST_F(UpdateTest, RefusalsLeaveTheFileByteForByte) {
    const auto broken = file(test::unreadable_tag(), "broken.mp3");
    const auto before = test::read_file(broken);
    auto result = update_mp3_metadata(broken.string(), edit("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "UnsupportedFeature: Unsupported id3 tag version: v2.5.0");
    EXPECT_EQ(test::read_file(broken), before);

    const auto missing = dir / "missing.mp3";
    // The save must not create a file that wasn't there, so the path is checked again after the
    // error.
    result = update_mp3_metadata(missing.string(), edit("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "IO: " + test::os_error_text(ENOENT, test::win::file_not_found));
    EXPECT_FALSE(fs::exists(missing));

    // The explicit length of 3 keeps the null byte inside the path. Built from the literal alone,
    // the string would end after "a" and merely name another missing file.
    result = update_mp3_metadata(std::string("a\0b", 3), edit("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "IO: " + test::os_error_text(EINVAL, test::win::invalid_name));
}

TEST_F(UpdateTest, ATagItCannotReadWholeIsRefusedAndNoByteIsLost) {
    Bytes oversized = id3v2_tag(3, {text_frame("TIT2", "Title", 0)}, 64);
    for (int i = 0; i < 4; ++i) {
        // Bytes 6 to 9 of the header hold the size, seven bits in each, so four times 0x7F is the
        // largest size that can be declared.
        oversized[6 + i] = 0x7F; // declared size 0x0FFFFFFF
    }
    const test::TagFrame lower_case_id{"priv", {'S', 'E', 'C', 'R', 'E', 'T'}};
    struct Case {
        const char* name;
        Bytes tag;
        std::string expected;
    };
    const Case cases[] = {
        {"size field far too large", oversized, "Parsing: tag size runs past the end of the file"},
        {"frame with a lower-case id",
         id3v2_tag(3, {text_frame("TIT2", "Title", 0), lower_case_id}),
         "Parsing: tag holds bytes that are neither frames nor padding"},
    };
    // The same file gets two treatments: the scan accepts a damaged tag and still finds the title,
    // while the save refuses it, because rewriting would drop the bytes it couldn't read.
    for (const Case& c : cases) {
        const auto p = file(c.tag);
        const auto before = test::read_file(p);
        // The scan reads what it can.
        auto scanned = get_mp3_metadata(p.string());
        ASSERT_TRUE(scanned) << c.name;
        EXPECT_EQ((*scanned)[0].title, "Title") << c.name;
        auto result = update_mp3_metadata(p.string(), edit("New"));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.expected) << c.name;
        EXPECT_EQ(test::read_file(p), before) << c.name;
    }
}

// The size field alone says where the audio begins. Whatever it declares, a save either keeps
// every audio byte or is refused and changes nothing.
TEST_F(UpdateTest, NoDeclaredTagSizeCostsAudio) {
    const Bytes tag = id3v2_tag(3,
                                {text_frame("TIT2", "Title", 0), text_frame("TPE1", "Artist", 0),
                                 text_frame("TALB", "Album", 0)},
                                64);
    // The size field doesn't count the ten-byte header, so this is the value an undamaged tag
    // declares.
    const std::uint32_t real = static_cast<std::uint32_t>(tag.size() - 10);
    const std::uint32_t file_size = static_cast<std::uint32_t>(tag.size() + audio.size());
    // A tag declared as file_size - 10 ends exactly at the end of the file, and file_size - 9 runs
    // one byte past it.
    std::vector<std::uint32_t> sizes = {0x0FFFFFFF, file_size, file_size - 9, file_size - 10,
                                        real + 2000};
    // Steps by one byte through the whole tag and just past its end, where each value may be a
    // different case, then by seven through the audio to keep the number of saves down.
    for (std::uint32_t d = 0; d < real + 2100; d += d < real + 20 ? 1 : 7) {
        sizes.push_back(d);
    }
    int saved = 0, refused = 0;
    for (std::uint32_t declared : sizes) {
        SCOPED_TRACE(declared);
        Bytes mutated = tag;
        for (int i = 0; i < 4; ++i) {
            // Writes seven bits a byte, highest first, with shifts of 21, 14, 7 and 0. A size of
            // 300 is 2 * 128 + 44 and becomes 0, 0, 2, 44.
            mutated[6 + i] = static_cast<std::uint8_t>((declared >> (21 - 7 * i)) & 0x7F);
        }
        const auto p = file(mutated);
        const auto before = test::read_file(p);
        auto result = update_mp3_metadata(p.string(), edit("New"));
        const auto after = test::read_file(p);
        if (!result) {
            ++refused;
            // rfind with position 0 tests for a prefix. The rest of the message depends on where
            // the declared size falls.
            EXPECT_EQ(result.error().rfind("Parsing: ", 0), 0u) << result.error();
            EXPECT_EQ(after, before);
            continue;
        }
        ++saved;
        ASSERT_GE(after.size(), audio.size());
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), after.end() - audio.size()))
            << "audio lost";
        EXPECT_EQ(read_back(p).first_text("TIT2"), "New");
    }
    // Sizes that end in the padding save; sizes that reach into the audio never do.
    EXPECT_GE(saved, 64);
    // Both bounds guard against a loop that passes for the wrong reason, such as a save that
    // refuses every size and so never risks the audio.
    EXPECT_GT(refused, 250);
}

TEST_F(UpdateTest, ReadOnlyFileFailsInTheWriterAndStaysAsItWas) {
    const auto p = file(id3v2_tag(4, {text_frame("TIT2", "Song")}));
    // The file stays readable, so reading the old tag succeeds and the error comes from the write.
    // The folder's permissions aren't touched, so replacing the file by a new one must not be used
    // to get round its read-only state.
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = test::read_file(p);
    auto result = update_mp3_metadata(p.string(), edit("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "IO: " + test::os_error_text(EACCES, test::win::access_denied));
    EXPECT_EQ(test::read_file(p), before);
}

TEST_F(UpdateTest, FailureWhileWritingLeavesTheOriginalAndNoStrayFile) {
    const auto p = file(id3v2_tag(4, {text_frame("TIT2", "Song")}));
    const auto before = test::read_file(p);
    // A longer tag makes the writer copy the audio; fail after part of it is written.
    platform::testing::fail_writes_after(1000);
    auto result = update_mp3_metadata(p.string(), edit(std::string(300, 'x'), "artist"));
    // Switches the forced failure off before the first ASSERT. An ASSERT that fails leaves the
    // test at once, and the setting would then still be active for the tests after it.
    platform::testing::fail_writes_after(-1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("IO: ", 0), 0u) << result.error();
    EXPECT_EQ(test::read_file(p), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        names.push_back(e.path().filename().string());
    }
    // The folder must hold the original alone, so whatever the writer had begun beside it has to
    // be removed on failure.
    EXPECT_EQ(names, std::vector<std::string>{"song.mp3"});
}

} // namespace
} // namespace brumo::mp3
