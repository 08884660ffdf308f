// Path texts as the page sends them, on both grammars: drive roots, shares, Japanese names and
// mixed separators. The pure text cases run for both grammars in every build; the cases on real
// files run with the system's own.

#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/path_text.hpp"
#include "platform/platform.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace brumo::mp3 {
namespace {

namespace fs = std::filesystem;
using platform::PathStyle;

struct Parts {
    std::optional<std::string_view> name, parent;
    // rename_mp3_file's answer for newName "New": the parent as sent, the join, "New.mp3".
    std::optional<std::string_view> renamed;
};

struct TextCase {
    std::string_view path;
    Parts posix, windows;
};

constexpr auto none = std::nullopt;

const TextCase text_cases[] = {
    {"/music/a.mp3",
     {"a.mp3", "/music", "/music/New.mp3"},
     {"a.mp3", "/music", R"(/music\New.mp3)"}},
    // A file at a drive's root: the root stays whole, so the join stays on it ("D:x" would be
    // the drive's current folder).
    {"D:/Artist - Song.mp3",
     {"Artist - Song.mp3", "D:", "D:/New.mp3"},
     {"Artist - Song.mp3", "D:/", "D:/New.mp3"}},
    {R"(D:\Artist - Song.mp3)",
     {R"(D:\Artist - Song.mp3)", "", "New.mp3"},
     {"Artist - Song.mp3", R"(D:\)", R"(D:\New.mp3)"}},
    {"D:Song.mp3", {"D:Song.mp3", "", "New.mp3"}, {"Song.mp3", "D:", "D:New.mp3"}},
    {"D:/", {"D:", "", "New.mp3"}, {none, none, none}},
    {"D:", {"D:", "", "New.mp3"}, {none, none, none}},
    {"C:/Music/Old.mp3",
     {"Old.mp3", "C:/Music", "C:/Music/New.mp3"},
     {"Old.mp3", "C:/Music", R"(C:/Music\New.mp3)"}},
    // Shares: server and share are the root.
    {"//server/share/Music/a.mp3",
     {"a.mp3", "//server/share/Music", "//server/share/Music/New.mp3"},
     {"a.mp3", "//server/share/Music", R"(//server/share/Music\New.mp3)"}},
    {"//server/share/a.mp3",
     {"a.mp3", "//server/share", "//server/share/New.mp3"},
     {"a.mp3", "//server/share/", "//server/share/New.mp3"}},
    {R"(\\server\share\a.mp3)",
     {R"(\\server\share\a.mp3)", "", "New.mp3"},
     {"a.mp3", R"(\\server\share\)", R"(\\server\share\New.mp3)"}},
    {"//server/share", {"share", "//server", "//server/New.mp3"}, {none, none, none}},
    {R"(\\?\C:\Music\a.mp3)",
     {R"(\\?\C:\Music\a.mp3)", "", "New.mp3"},
     {"a.mp3", R"(\\?\C:\Music)", R"(\\?\C:\Music\New.mp3)"}},
    {R"(\\?\UNC\server\share\a.mp3)",
     {R"(\\?\UNC\server\share\a.mp3)", "", "New.mp3"},
     {"a.mp3", R"(\\?\UNC\server\share\)", R"(\\?\UNC\server\share\New.mp3)"}},
    // Japanese names.
    {"C:/音楽/曲 - アーティスト.mp3",
     {"曲 - アーティスト.mp3", "C:/音楽", "C:/音楽/New.mp3"},
     {"曲 - アーティスト.mp3", "C:/音楽", R"(C:/音楽\New.mp3)"}},
    {"/音楽/アルバム/",
     {"アルバム", "/音楽", "/音楽/New.mp3"},
     {"アルバム", "/音楽", R"(/音楽\New.mp3)"}},
    // Mixed separators: on Linux "\" is part of a name.
    {R"(C:\Music/Sub\a.mp3)",
     {R"(Sub\a.mp3)", R"(C:\Music)", R"(C:\Music/New.mp3)"},
     {"a.mp3", R"(C:\Music/Sub)", R"(C:\Music/Sub\New.mp3)"}},
    {R"(C:/Music\\a.mp3\)",
     {R"(Music\\a.mp3\)", "C:", "C:/New.mp3"},
     {"a.mp3", "C:/Music", R"(C:/Music\New.mp3)"}},
    {"C:/Music/./a.mp3",
     {"a.mp3", "C:/Music", "C:/Music/New.mp3"},
     {"a.mp3", "C:/Music", R"(C:/Music\New.mp3)"}},
    {R"(back\/a.mp3)",
     {"a.mp3", R"(back\)", R"(back\/New.mp3)"},
     {"a.mp3", "back", R"(back\New.mp3)"}},
    // Roots and bare names.
    {"/a.mp3", {"a.mp3", "/", "/New.mp3"}, {"a.mp3", "/", "/New.mp3"}},
    {R"(\a.mp3)", {R"(\a.mp3)", "", "New.mp3"}, {"a.mp3", R"(\)", R"(\New.mp3)"}},
    {"a.mp3", {"a.mp3", "", "New.mp3"}, {"a.mp3", "", "New.mp3"}},
    {"/", {none, none, none}, {none, none, none}},
    {"", {none, none, none}, {none, none, none}},
    {R"(Music\..)", {R"(Music\..)", "", "New.mp3"}, {none, "Music", R"(Music\New.mp3)"}},
};

TEST(PathCases, NameParentAndJoinOnBothGrammars) {
    for (const TextCase& c : text_cases) {
        for (const auto& [style, want] :
             {std::pair{PathStyle::posix, c.posix}, std::pair{PathStyle::windows, c.windows}}) {
            const char* grammar = style == PathStyle::posix ? "posix" : "windows";
            EXPECT_EQ(path_file_name(c.path, style), want.name) << grammar << ": " << c.path;
            const auto parent = path_parent(c.path, style);
            EXPECT_EQ(parent, want.parent) << grammar << ": " << c.path;
            if (parent) {
                EXPECT_EQ(platform::join_for_display(*parent, "New.mp3", style), want.renamed)
                    << grammar << ": " << c.path;
            }
        }
    }
}

// The record form of a canonical path: a share keeps the "//" that makes it one, so that the
// other commands can open the file by it and no two files share a `path`.
TEST(PathCases, ExtendedFormsBecomeRecordPathsThatStillNameTheFile) {
    EXPECT_EQ(platform::strip_extended_prefix(R"(\\?\C:\音楽\曲.mp3)"), "C:/音楽/曲.mp3");
    EXPECT_EQ(platform::strip_extended_prefix(R"(\\?\UNC\server\share\a.mp3)"),
              "//server/share/a.mp3");
    // A folder named "UNC" on a drive stays apart from a share.
    EXPECT_NE(platform::strip_extended_prefix(R"(\\?\C:\UNC\server\share\a.mp3)"),
              platform::strip_extended_prefix(R"(\\?\UNC\server\share\a.mp3)"));
    // The record path of a share splits as the original does.
    EXPECT_EQ(path_parent("//server/share/a.mp3", PathStyle::windows), "//server/share/");
}

// ---- on real files, with the system's grammar

class PathFiles : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::LogFolder logs;
    const test::Bytes audio = test::mpeg_audio({.frames = 10});

    // Organize, rename, update and delete through the paths each command hands back, starting
    // from `file` as the page would send it; `parent` is what the answers start with.
    void round_trip(const std::string& file, const std::string& parent) {
        auto organized = organize_mp3(file, "artist_dash_song");
        ASSERT_TRUE(organized) << organized.error();
        EXPECT_EQ(*organized, test::display_joined(parent, {"アーティスト", "曲.mp3"}));
        EXPECT_FALSE(fs::exists(test::u8path(file)));
        auto tag = id3v2::read_tag_from_path(test::u8path(*organized));
        ASSERT_TRUE(tag) << *organized;
        EXPECT_EQ(tag->first_text("TPE1"), "アーティスト");

        auto renamed = rename_mp3_file(*organized, "新しい名前");
        ASSERT_TRUE(renamed) << renamed.error();
        EXPECT_EQ(*renamed, test::display_joined(parent, {"アーティスト", "新しい名前.mp3"}));
        Mp3Metadata edit;
        edit.title = "題名";
        ASSERT_TRUE(update_mp3_metadata(*renamed, edit));
        auto audio_text = read_audio_file(*renamed);
        ASSERT_TRUE(audio_text) << audio_text.error();
        ASSERT_TRUE(delete_mp3(*renamed));
        EXPECT_FALSE(fs::exists(test::u8path(*renamed)));
    }
};

TEST_F(PathFiles, JapaneseNamesGoThroughEveryCommand) {
    const fs::path music = dir / "音楽";
    fs::create_directory(music);
    test::write_file(music / test::u8path("アーティスト - 曲.mp3"), audio);
    const std::string parent = test::utf8(music);

    auto records = get_mp3_metadata(parent);
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].filename, "アーティスト - 曲.mp3");
    EXPECT_TRUE((*records)[0].path.ends_with("/音楽/アーティスト - 曲.mp3")) << (*records)[0].path;
    // The scanned path, as the page sends it back.
    const std::string& scanned = (*records)[0].path;
    round_trip(scanned, scanned.substr(0, scanned.rfind('/')));
}

#ifdef _WIN32
TEST_F(PathFiles, MixedSeparatorsAreAcceptedAndKeptInTheAnswers) {
    fs::create_directories(dir / "a" / "b");
    const std::string parent = test::utf8(dir.path()) + "/a\\b";
    test::write_file(dir / "a" / "b" / test::u8path("アーティスト - 曲.mp3"), audio);
    round_trip(parent + "/アーティスト - 曲.mp3", parent);
}

// The stage of test.sh that runs these under Wine maps a drive letter and a share to fresh
// folders and names them here: BRUMO_TEST_DRIVE ("R:"), BRUMO_TEST_SHARE ("//brumo/music").
std::optional<std::string> stage_root(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

TEST_F(PathFiles, AFileAtADriveRootStaysOnThatRoot) {
    const auto drive = stage_root("BRUMO_TEST_DRIVE");
    if (!drive) {
        GTEST_SKIP() << "BRUMO_TEST_DRIVE names no mapped drive";
    }
    const std::string root = *drive + "/";
    test::write_file(test::u8path(root + "アーティスト - 曲.mp3"), audio);
    // Before: the parent "R:" joined to "R:アーティスト", the drive's current folder.
    round_trip(root + "アーティスト - 曲.mp3", root);
    EXPECT_TRUE(fs::is_directory(test::u8path(root + "アーティスト")));
    auto records = get_mp3_metadata(root);
    ASSERT_TRUE(records) << records.error();
    fs::remove_all(test::u8path(root + "アーティスト"));
}

TEST_F(PathFiles, AFileOnAShareOpensByItsPathAndItsRecordPath) {
    const auto share = stage_root("BRUMO_TEST_SHARE");
    if (!share) {
        GTEST_SKIP() << "BRUMO_TEST_SHARE names no mapped share";
    }
    const std::string root = *share + "/";
    test::write_file(test::u8path(root + "アーティスト - 曲.mp3"), audio);
    auto records = get_mp3_metadata(*share);
    ASSERT_TRUE(records) << records.error();
    ASSERT_EQ(records->size(), 1u);
    // Wine reports the share's final path through the folder it maps to; on Windows it is
    // "//server/share/...". Either way the record's path opens.
    EXPECT_TRUE(fs::exists(test::u8path((*records)[0].path))) << (*records)[0].path;
    // The record form of a share's extended path names the same file; the bare "UNC/..." does not.
    const std::string server_share = share->substr(2);
    EXPECT_TRUE(fs::exists(test::u8path(platform::strip_extended_prefix(
        "\\\\?\\UNC\\" + server_share + "\\アーティスト - 曲.mp3"))));
    EXPECT_FALSE(fs::exists(test::u8path("UNC/" + server_share + "/アーティスト - 曲.mp3")));
    round_trip(root + "アーティスト - 曲.mp3", root);
    fs::remove_all(test::u8path(root + "アーティスト"));
}
#endif

} // namespace
} // namespace brumo::mp3
