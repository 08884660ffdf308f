// rename_mp3_file and delete_mp3.

#include "mp3/commands.hpp"
#include "mp3/path_text.hpp"
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brumo::mp3 {
namespace {

namespace fs = std::filesystem;
using test::os_error_text;
namespace win = test::win;

// Gives each test its own TempDir holding Old.mp3 with the bytes "audio". TearDown clears the
// before-move hook, which is set through a free function and not held by the fixture, so it has to
// be reset by hand.
class RenameTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string old_path;

    void SetUp() override {
        old_path = (dir / "Old.mp3").string();
        test::write_file(old_path, "audio");
    }
    // Runs even when a failed ASSERT has left the test body early. A hook left in place would go
    // on writing a file at the target of later renames.
    void TearDown() override { testing::set_before_move({}); }
};

TEST_F(RenameTest, AddsTheExtensionUnlessTheNameEndsWithItInAnyCase) {
    struct Case {
        std::string new_name, target;
    };
    // "New.MP3" already ends with the extension and keeps its case, while "Song.flac" gets ".mp3"
    // appended, not swapped in. The name ".." turns into "...mp3", an ordinary file name and no
    // longer the parent folder.
    const Case cases[] = {
        {"New", "New.mp3"}, {"New.MP3", "New.MP3"},   {"Song.flac", "Song.flac.mp3"},
        {"", ".mp3"},       {"日本語", "日本語.mp3"}, {"..", "...mp3"}};
    for (const auto& c : cases) {
        auto result = rename_mp3_file(old_path, c.new_name);
        ASSERT_TRUE(result) << c.new_name << ": " << result.error();
        // The returned path is compared as text, so the separator between folder and name counts
        // too.
        EXPECT_EQ(*result, test::utf8(dir.path()) + std::string(test::join_separator) + c.target);
        EXPECT_TRUE(fs::exists(dir / c.target));
        EXPECT_FALSE(fs::exists(old_path));
        // Puts the file back under its old name, since every case starts from old_path.
        fs::rename(dir / c.target, old_path);
    }
}

// The cases share one folder, so a case that did rename something would also disturb those after
// it.
TEST_F(RenameTest, RefusalsChangeNothing) {
    test::write_file(dir / "Taken.mp3", "taken");
    struct Case {
        std::string path, new_name, text;
    };
    // "" and "/" fail for want of a parent folder. Names with a separator or a drive prefix are
    // refused on every platform, "C:x" included. "Old" becomes "Old.mp3", the source itself, so
    // renaming a file to its own name counts as a clash and not as a success that does nothing.
    const Case cases[] = {
        {"", "x", "親ディレクトリが見つかりません"},
        {"/", "x", "親ディレクトリが見つかりません"},
        {old_path, "..\\x", "無効なファイル名です"},
        {old_path, "sub/x", "無効なファイル名です"},
        {old_path, "C:\\x", "無効なファイル名です"},
        {old_path, "C:x", "無効なファイル名です"},
        {old_path, "/etc/passwd", "無効なファイル名です"},
        {old_path, "Taken", "同名のファイルが既に存在します"},
        {old_path, "Old.mp3", "同名のファイルが既に存在します"},
        {old_path, "Old", "同名のファイルが既に存在します"},
        {(dir / "missing.mp3").string(), "New",
         "リネーム失敗: " + os_error_text(ENOENT, win::file_not_found)},
#ifndef _WIN32 // Windows has no one error for it (Wine: not found, NTFS: name too long)
        {old_path, std::string(300, 'a'), "リネーム失敗: File name too long (os error 36)"},
#endif
        // A NUL would cut the name short at the system call; it names no file.
        {old_path, std::string("evil\0", 5),
         "リネーム失敗: " + os_error_text(EINVAL, win::invalid_name)},
#ifdef _WIN32
        // The volume ignores letter case: the file itself is there under the other case.
        {old_path, "old", "同名のファイルが既に存在します"},
        {old_path, "a*b", "リネーム失敗: " + os_error_text(EINVAL, win::invalid_name)},
#endif
    };
    for (const auto& c : cases) {
        auto result = rename_mp3_file(c.path, c.new_name);
        ASSERT_FALSE(result) << c.new_name;
        EXPECT_EQ(result.error(), c.text) << c.new_name;
    }
    // Catches a stray file under any name, not just the expected targets. Sorting is needed
    // because directory_iterator promises no order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Old.mp3", "Taken.mp3"}));
}

#ifdef _WIN32
// Windows itself can rename a folder, so the refusal has to come from a check on what the path
// names. The file inside makes this a folder with contents.
TEST_F(RenameTest, OnlyAFileIsRenamed) {
    fs::create_directory(dir / "Folder");
    test::write_file(dir / "Folder" / "inside.mp3", "inside");
    auto result = rename_mp3_file((dir / "Folder").string(), "New");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "リネーム失敗: " + os_error_text(EISDIR, win::access_denied));
    EXPECT_TRUE(fs::is_directory(dir / "Folder"));
    EXPECT_FALSE(fs::exists(dir / "New.mp3"));
}
#else // links and FIFOs as a plain user makes them
TEST_F(RenameTest, OnlyAFileIsRenamed) {
    fs::create_directory(dir / "Folder");
    test::write_file(dir / "Folder" / "inside.mp3", "inside");
    fs::create_directory_symlink(dir / "Folder", dir / "folder-link");
    fs::create_symlink(dir / "gone.mp3", dir / "dangling.mp3");
    // Opening a FIFO for reading blocks until a writer comes, so a rename that simply opened its
    // source would hang here.
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    struct Case {
        std::string name, text;
    };
    // The links are judged by what they lead to: "folder-link" gets the same error as the folder,
    // and "dangling.mp3" is not found although the link itself exists.
    const Case cases[] = {
        {"Folder", "リネーム失敗: Is a directory (os error 21)"},
        {"folder-link", "リネーム失敗: Is a directory (os error 21)"},
        {"dangling.mp3", "リネーム失敗: No such file or directory (os error 2)"},
        {"pipe.mp3", "リネーム失敗: Invalid argument (os error 22)"},
    };
    for (const auto& c : cases) {
        auto result = rename_mp3_file((dir / c.name).string(), "New");
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.text) << c.name;
        // symlink_status looks at the entry itself. fs::exists follows links and would call
        // dangling.mp3 missing even while it is still there.
        EXPECT_TRUE(fs::symlink_status(dir / c.name).type() != fs::file_type::not_found) << c.name;
    }
    // All four cases aim at New.mp3, so one check after the loop covers them; it would notice a
    // moved dangling link as well.
    EXPECT_FALSE(fs::symlink_status(dir / "New.mp3").type() != fs::file_type::not_found);
    EXPECT_EQ(test::read_file(dir / "Folder" / "inside.mp3"),
              (std::vector<std::uint8_t>{'i', 'n', 's', 'i', 'd', 'e'}));

    // A link to a file is renamed itself; the file it leads to stays where it is.
    fs::create_symlink(old_path, dir / "file-link.mp3");
    auto result = rename_mp3_file((dir / "file-link.mp3").string(), "Linked");
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(fs::is_symlink(dir / "Linked.mp3"));
    // Without following links, old_path must still be a regular file: neither moved away nor
    // turned into a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(old_path)));
}
#endif

// The hook creates New.mp3 after the check for an existing name has passed. The error therefore
// carries the text of a failed move and not the "same name" refusal, which shows that the move
// itself must refuse an existing target; the earlier check alone would lose the newcomer's bytes.
TEST_F(RenameTest, TargetAppearingBeforeTheMoveIsNeverReplaced) {
    testing::set_before_move([](const fs::path& to) { test::write_file(to, "newcomer"); });
    auto result = rename_mp3_file(old_path, "New");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "リネーム失敗: " + os_error_text(EEXIST, win::already_exists));
    EXPECT_EQ(test::read_file(dir / "New.mp3"),
              (std::vector<std::uint8_t>{'n', 'e', 'w', 'c', 'o', 'm', 'e', 'r'}));
    EXPECT_TRUE(fs::exists(old_path));
}

TEST(DeleteMp3, RemovesPlainAndReadOnlyFiles) {
    test::TempDir dir;
    for (const char* name : {"plain.mp3", "readonly.mp3"}) {
        test::write_file(dir / name, "x");
    }
    // Windows refuses to delete a file marked read-only, whereas POSIX looks at the write
    // permission of the folder. The folder is made writable below so that only the file's own mode
    // is in question.
    fs::permissions(dir / "readonly.mp3", fs::perms::owner_read);
    fs::permissions(dir.path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::owner_write);
    EXPECT_TRUE(delete_mp3((dir / "plain.mp3").string()));
    EXPECT_TRUE(delete_mp3((dir / "readonly.mp3").string()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DeleteMp3, FailuresCarryTheSystemTextAndRemoveNothing) {
    test::TempDir dir;
    // The folder is empty on purpose: std::filesystem::remove would delete an empty folder, so
    // delete_mp3 must turn it down.
    fs::create_directory(dir / "folder.mp3");
    auto result = delete_mp3((dir / "missing.mp3").string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "ファイル削除失敗: " + os_error_text(ENOENT, win::file_not_found));
    result = delete_mp3((dir / "folder.mp3").string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "ファイル削除失敗: " + os_error_text(EACCES, win::access_denied));
    EXPECT_TRUE(fs::is_directory(dir / "folder.mp3"));
    test::write_file(dir / "a.mp3", "x");
    // The explicit length keeps the NUL in the string. Cut short at the NUL, the path would name
    // a.mp3, which exists and would be deleted.
    result = delete_mp3((dir / "a.mp3").string() + std::string("\0", 1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "ファイル削除失敗: " + os_error_text(EINVAL, win::invalid_name));
    EXPECT_TRUE(fs::exists(dir / "a.mp3"));
}

} // namespace
} // namespace brumo::mp3
