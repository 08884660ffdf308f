// update_mp3_metadata as a user who may write the file but not the folder that holds it, so no
// new file can be made beside it. Root writes every folder, so brumo-invoke runs as nobody.

#include "mp3/id3v2/id3v2.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace brumo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Bytes;

class ReadOnlyFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        BRUMO_REQUIRE_RUN_AS_NOBODY();
        // nobody may enter the folder and write the file, but not create anything beside it.
        fs::permissions(music.path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    }

    fs::path put(const Bytes& tag) {
        const auto p = music / "song.mp3";
        test::write_file(p, test::concat(tag, audio));
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read |
                               fs::perms::others_write);
        return p;
    }

    // Runs update_mp3_metadata with this title as nobody; the exit code, the answer in `out`.
    int update_as_nobody(const fs::path& p, const std::string& title, std::string* out) {
        const json args = {{"path", p.string()},
                           {"metadata",
                            {{"path", p.string()},
                             {"filename", "song.mp3"},
                             {"title", title},
                             {"artist", nullptr},
                             {"album", nullptr},
                             {"year", nullptr},
                             {"duration", nullptr},
                             {"size", 0},
                             {"is_locked", false},
                             {"bitrate", nullptr},
                             {"sample_rate", nullptr}}}};
        return test::run_as_nobody(std::string(BRUMO_INVOKE_PATH) + " update_mp3_metadata " +
                                       test::shell_quote(args.dump()) + " 2>/dev/null",
                                   out);
    }

    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(music.path())) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    test::TempDir music;
    const Bytes audio = test::mpeg_audio({.frames = 40});
};

TEST_F(ReadOnlyFolder, ATagThatFitsTheOldOnesRoomIsRewrittenInPlace) {
    const auto p = put(test::id3v2_tag(3, {test::text_frame("TIT2", "Old", 0)}, 500));
    const auto before = test::read_file(p);
    struct stat old_st {};
    ASSERT_EQ(::stat(p.c_str(), &old_st), 0);
    std::string out;
    ASSERT_EQ(update_as_nobody(p, "A new title", &out), 0) << out;
    EXPECT_EQ(out, "null\n");
    const auto after = test::read_file(p);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), after.end() - audio.size()));
    auto tag = id3v2::read_tag_from_path(p, {.whole_region = true});
    ASSERT_TRUE(tag) << id3v2::error_text(tag.error());
    EXPECT_EQ(tag->version(), 4);
    EXPECT_EQ(tag->first_text("TIT2"), "A new title");
    // The same file, not a replacement: nothing could be made beside it.
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, old_st.st_ino);
    EXPECT_EQ(listing(), std::vector<std::string>{"song.mp3"});
}

TEST_F(ReadOnlyFolder, ATagThatDoesNotFitFailsWithTheFoldersErrorAndChangesNothing) {
    for (const Bytes& tag : {test::id3v2_tag(3, {test::text_frame("TIT2", "Old", 0)}), Bytes{}}) {
        const auto p = put(tag);
        const auto before = test::read_file(p);
        std::string out;
        EXPECT_EQ(update_as_nobody(p, std::string(200, 'x'), &out), 1);
        EXPECT_EQ(out, "\"IO: Permission denied (os error 13)\"\n");
        EXPECT_EQ(test::read_file(p), before);
        EXPECT_EQ(listing(), std::vector<std::string>{"song.mp3"});
    }
}

} // namespace
} // namespace brumo
