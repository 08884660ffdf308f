// organize_mp3 on real files: the move, the tag and every refusal with what it leaves on disk.

#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/path_text.hpp"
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
using test::text_frame;

// Every file below the folder with its contents, for "nothing changed" checks.
std::map<std::string, Bytes> snapshot(const fs::path& root) {
    // A folder is recorded with empty contents, so a newly created but empty folder still shows up
    // as an extra key. Links are not descended into, and a link whose target is gone counts as not
    // a regular file, so it is listed without being read.
    std::map<std::string, Bytes> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out[e.path().string()] = e.is_regular_file() ? test::read_file(e.path()) : Bytes{};
    }
    return out;
}

class OrganizeTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    const Bytes audio = mpeg_audio({.frames = 30});

    // The tag goes in front of the audio; with the default empty tag the file holds the audio
    // alone. The path comes back as text because that is what organize_mp3 takes.
    std::string put(const std::string& name, const Bytes& tag = {}) {
        const auto p = dir / name;
        test::write_file(p, test::concat(tag, audio));
        return p.string();
    }

    // The hook is set through a free function and would outlive the fixture. Clearing it here,
    // which GoogleTest does even after a failed ASSERT, keeps one test's hook from writing into
    // another test's target.
    void TearDown() override { testing::set_before_move({}); }
};

TEST_F(OrganizeTest, MovesIntoTheArtistFolderAndWritesArtistThenTitle) {
    // The separator occurs twice. The split is at the first one, so the artist is "Artist" and the
    // title keeps the rest, "Song - Remix".
    const auto p = put("Artist - Song - Remix.mp3");
    auto result = organize_mp3(p, "artist_dash_song");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, test::display_joined(dir.path().string(), {"Artist", "Song - Remix.mp3"}));
    EXPECT_FALSE(fs::exists(p));
    auto tag = id3v2::read_tag_from_path(*result);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->version(), 4);
    ASSERT_EQ(tag->frames().size(), 2u);
    EXPECT_EQ(tag->frames()[0].id, "TPE1");
    EXPECT_EQ(tag->frames()[1].id, "TIT2");
    EXPECT_EQ(tag->first_text("TPE1"), "Artist");
    EXPECT_EQ(tag->first_text("TIT2"), "Song - Remix");
    const auto bytes = test::read_file(*result);
    // The audio is compared from the end of the file, because the new tag in front of it shifts
    // its start by a length the test does not fix.
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.end() - audio.size()));
}

TEST_F(OrganizeTest, KeepsOtherFramesAndTheExtensionsLetterCase) {
    // The old tag is version 3 and already has a TIT2. That one must be replaced by "Title" from
    // the file name, while TALB, which the command does not set, must survive.
    const auto p =
        put("Title Artist.MP3",
            id3v2_tag(3, {text_frame("TALB", "Album", 0), text_frame("TIT2", "old", 0)}));
    auto result = organize_mp3(p, "song_space_artist");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, test::display_joined(dir.path().string(), {"Artist", "Title.MP3"}));
    auto tag = id3v2::read_tag_from_path(*result);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->first_text("TALB"), "Album");
    EXPECT_EQ(tag->first_text("TIT2"), "Title");
    EXPECT_EQ(tag->first_text("TPE1"), "Artist");
}

TEST_F(OrganizeTest, EmptyArtistStaysInItsOwnFolderWithAnEmptyTpe1) {
    // The name starts with the separator, so the split gives an empty artist and the title "Song".
    // With no artist there is no subfolder, and the move only drops the leading space.
    const auto p = put(" Song.mp3");
    auto result = organize_mp3(p, "artist_space_song");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, test::display_joined(dir.path().string(), {"Song.mp3"}));
    auto tag = id3v2::read_tag_from_path(dir / "Song.mp3");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->first_text("TPE1"), "");
    EXPECT_EQ(tag->first_text("TIT2"), "Song");
}

TEST_F(OrganizeTest, ExistingArtistFolderIsUsedAsItIs) {
    fs::create_directory(dir / "Artist");
    // A second file in the folder shows that filing into an existing folder leaves its other
    // contents alone.
    test::write_file(dir / "Artist" / "Other.mp3", "other");
    const auto p = put("Artist - Song.mp3");
    ASSERT_TRUE(organize_mp3(p, "artist_dash_song"));
    EXPECT_TRUE(fs::exists(dir / "Artist" / "Song.mp3"));
    EXPECT_EQ(test::read_file(dir / "Artist" / "Other.mp3"), (Bytes{'o', 't', 'h', 'e', 'r'}));
}

TEST_F(OrganizeTest, RefusalsBeforeTheMoveChangeNothing) {
    put("Artist - Song.mp3");
    put(".. - Song.mp3");
    put("A-B.mp3");
    put("NoSpace.mp3");
    fs::create_directory(dir / "Taken");
    // This occupies the target that "Taken - Song.mp3" would be moved to.
    test::write_file(dir / "Taken" / "Song.mp3", "already here");
    put("Taken - Song.mp3");
    // Folders are never filed: neither one of their own, nor one that a link leads to.
    fs::create_directory(dir / "D - Album");
    test::write_file(dir / "D - Album" / "Track.mp3", "track");
#ifndef _WIN32 // symbolic links as a plain user makes them
    // One link leads to a folder and gets the folder's refusal; the other leads to nothing and
    // gets the system's "No such file" text.
    fs::create_directory_symlink(dir / "D - Album", dir / "L - Linked");
    fs::create_symlink(dir / "gone.mp3", dir / "G - Gone.mp3");
#endif
    const std::string folder_text =
        "移動失敗: " + test::os_error_text(EISDIR, test::win::access_denied);
    struct Case {
        std::string path, rule, text;
    };
    const std::string d = dir.path().string();
    // The rule must match exactly: a different letter case or a trailing space makes it unknown.
    // In ".. - Song.mp3" the artist part is "..", which as a folder name would lead out of the
    // music folder, so it is refused as an invalid name.
    const Case cases[] = {
        {"", "artist_dash_song", "無効なファイル名です"},
        {d + "/..", "artist_dash_song", "無効なファイル名です"},
        {d + "/Artist - Song.mp3", "Artist_Dash_Song", "不明な整理ルールです"},
        {d + "/Artist - Song.mp3", "artist_dash_song ", "不明な整理ルールです"},
        {d + "/A-B.mp3", "artist_dash_song", "ファイル名に ' - ' が含まれていません"},
        {d + "/NoSpace.mp3", "song_space_artist", "ファイル名にスペースが含まれていません"},
        {d + "/Artist - Song.mp3", "song_pipe_artist", "ファイル名に ' | ' が含まれていません"},
        {d + "/.. - Song.mp3", "artist_dash_song", "無効なファイル名です"},
        {d + "/Taken - Song.mp3", "artist_dash_song", "同名のファイルが既に存在します"},
        {d + "/D - Album", "artist_dash_song", folder_text},
        {d + "/D - Album/", "artist_dash_song", folder_text},
#ifndef _WIN32
        {d + "/L - Linked", "artist_dash_song", folder_text},
        {d + "/G - Gone.mp3", "artist_dash_song",
         "移動失敗: No such file or directory (os error 2)"},
#endif
    };
    // Taken once after the whole setup and compared once after the loop, so the cases share one
    // set of files. An artist folder left behind by a refused call would appear as a new key.
    const auto before = snapshot(dir.path());
    for (const auto& c : cases) {
        auto result = organize_mp3(c.path, c.rule);
        // ASSERT rather than EXPECT: an unexpected success may have moved a file that later cases
        // need.
        ASSERT_FALSE(result) << c.path << " " << c.rule;
        EXPECT_EQ(result.error(), c.text) << c.path << " " << c.rule;
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(OrganizeTest, ArtistFolderThatIsAFileMakesTheMoveFail) {
    // A plain file holds the name the artist folder would need. The error reported is that of the
    // move, not of creating the folder, and the source must still be in place.
    test::write_file(dir / "Artist", "a file");
    const auto p = put("Artist - Song.mp3");
    auto result = organize_mp3(p, "artist_dash_song");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "移動失敗: " + test::os_error_text(ENOTDIR, test::win::path_not_found));
    EXPECT_TRUE(fs::exists(p));
}

TEST_F(OrganizeTest, FolderThatCannotBeCreatedIsReported) {
    // The source path runs through a plain file, so no such source can exist. The expected error
    // is still the folder creation's, which shows that this step fails before the source itself is
    // reported.
    test::write_file(dir / "plain-file", "x");
    auto result =
        organize_mp3((dir / "plain-file" / "Artist - Song.mp3").string(), "artist_dash_song");
    ASSERT_FALSE(result);
    // Windows: the folder above exists, as a file.
    EXPECT_EQ(result.error(),
              "フォルダ作成失敗: " + test::os_error_text(ENOTDIR, test::win::already_exists));
}

TEST_F(OrganizeTest, TargetAppearingBeforeTheMoveIsNeverReplaced) {
    const auto p = put("Artist - Song.mp3");
    // The hook receives the target path and creates a file there just before the move. The earlier
    // check for an existing file has passed by then, so the refusal carries the move's own
    // "exists" error instead of the text the check gives.
    testing::set_before_move([](const fs::path& to) { test::write_file(to, "newcomer"); });
    auto result = organize_mp3(p, "artist_dash_song");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "移動失敗: " + test::os_error_text(EEXIST, test::win::already_exists));
    EXPECT_EQ(test::read_file(dir / "Artist" / "Song.mp3"),
              (Bytes{'n', 'e', 'w', 'c', 'o', 'm', 'e', 'r'}));
    EXPECT_EQ(test::read_file(p), audio);
}

TEST_F(OrganizeTest, UnreadableTagIsMovedButNotTouched) {
    // A tag the scan reads in part is as unreadable to a save as one it cannot read at all.
    Bytes oversized = id3v2_tag(3, {text_frame("TIT2", "Title", 0)}, 16);
    // Bytes 6 to 9 of an ID3v2 header hold the tag size, seven bits per byte. Four times 0x7F
    // gives 268435455, far more than the file holds.
    for (int i = 0; i < 4; ++i) {
        oversized[6 + i] = 0x7F;
    }
    // ID3v2 frame ids use capital letters and digits, so "priv" does not start a frame, and being
    // non-zero it is not padding either.
    const test::TagFrame lower_case_id{"priv", {'S', 'E', 'C', 'R', 'E', 'T'}};
    struct Case {
        Bytes tag;
        std::string expected;
    };
    const Case cases[] = {
        {test::unreadable_tag(),
         "タグ更新失敗: UnsupportedFeature: Unsupported id3 tag version: v2.5.0"},
        {oversized, "タグ更新失敗: Parsing: tag size runs past the end of the file"},
        {id3v2_tag(3, {text_frame("TIT2", "Title", 0), lower_case_id}),
         "タグ更新失敗: Parsing: tag holds bytes that are neither frames nor padding"},
    };
    for (const Case& c : cases) {
        // Each case files to Artist/Song.mp3, so a shared folder would make the second case fail
        // on the first one's result.
        test::TempDir here;
        const auto p = here / "Artist - Song.mp3";
        test::write_file(p, test::concat(c.tag, audio));
        const auto before = test::read_file(p);
        auto result = organize_mp3(p.string(), "artist_dash_song");
        // An error here does not mean that nothing happened: the file has already moved, and only
        // the tag step failed. The bytes at the new place must equal those from before.
        ASSERT_FALSE(result) << c.expected;
        EXPECT_EQ(result.error(), c.expected);
        EXPECT_FALSE(fs::exists(p));
        EXPECT_EQ(test::read_file(here / "Artist" / "Song.mp3"), before) << c.expected;
    }
}

TEST_F(OrganizeTest, ReadOnlyFileIsMovedAndItsTagWriteFails) {
    const auto p = put("Artist - Song.mp3");
    // On POSIX, renaming needs write permission on the folder and not on the file, so the move
    // succeeds and only opening the file to write the tag is refused.
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto result = organize_mp3(p, "artist_dash_song");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "タグ更新失敗: IO: " + test::os_error_text(EACCES, test::win::access_denied));
    EXPECT_EQ(test::read_file(dir / "Artist" / "Song.mp3"), audio);
}

} // namespace
} // namespace brumo::mp3
