#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace brumo::platform;
using brumo::test::os_error;
using brumo::test::TempDir;
namespace win = brumo::test::win;

using brumo::test::bytes_of;

namespace {

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(brumo::test::utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef _WIN32
// What Windows keeps of a mode is the read-only attribute; the new file is made hidden until
// the commit. A visible, writable file stands for the 0640 that the tests set.
unsigned mode_of(const fs::path& p) {
    const DWORD attributes = ::GetFileAttributesW(p.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return 0;
    }
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) != 0 ? 0 : 0640u;
}
#else
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}
#endif

class ReplacementFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        target_ = dir_ / "song.mp3";
        brumo::test::write_file(target_, "original contents");
        fs::permissions(target_, fs::perms(0640));
    }
    void TearDown() override { brumo::platform::testing::fail_writes_after(-1); }

    TempDir dir_;
    fs::path target_;
};

} // namespace

TEST_F(ReplacementFileTest, CommitReplacesTheTargetAndKeepsItsPermissionBits) {
    auto replacement = ReplacementFile::create_beside(target_);
    ASSERT_TRUE(replacement.has_value());
    // The new file is hidden and lives in the same folder until the commit.
    auto during = names_in(dir_.path());
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].front(), '.');
    ASSERT_TRUE(replacement->write(bytes_of("new ")).has_value());
    ASSERT_TRUE(replacement->write(bytes_of("contents")).has_value());
    EXPECT_EQ(replacement->bytes_written(), 12u);
    EXPECT_EQ(read_whole_file(target_).value(), "original contents");
    ASSERT_TRUE(replacement->commit().has_value());

    EXPECT_EQ(read_whole_file(target_).value(), "new contents");
    EXPECT_EQ(mode_of(target_), 0640u);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"song.mp3"});
}

TEST_F(ReplacementFileTest, ADroppedReplacementLeavesTheTargetAndNoStrayFile) {
    {
        auto replacement = ReplacementFile::create_beside(target_);
        ASSERT_TRUE(replacement.has_value());
        ASSERT_TRUE(replacement->write(bytes_of("half of the new")).has_value());
    }
    EXPECT_EQ(read_whole_file(target_).value(), "original contents");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"song.mp3"});
}

TEST_F(ReplacementFileTest, AFailedWriteCannotBeCommittedAndLeavesNothingBehind) {
    {
        auto replacement = ReplacementFile::create_beside(target_);
        ASSERT_TRUE(replacement.has_value());
        ASSERT_TRUE(replacement->write(bytes_of("header")).has_value());
        brumo::platform::testing::fail_writes_after(
            3); // the data copy has started when the disk fills up
        auto failed = replacement->write(bytes_of("audio data"));
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error(), os_error(ENOSPC, win::disk_full));
        brumo::platform::testing::fail_writes_after(-1);
        // A caller that ignores the failure still cannot put a truncated file in place.
        EXPECT_FALSE(replacement->commit().has_value());
    }
    EXPECT_EQ(read_whole_file(target_).value(), "original contents");
    EXPECT_EQ(mode_of(target_), 0640u);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"song.mp3"});
}

TEST_F(ReplacementFileTest, MovedReplacementCommitsOnceAndCleansUpOnce) {
    auto created = ReplacementFile::create_beside(target_);
    ASSERT_TRUE(created.has_value());
    ReplacementFile moved(std::move(*created));
    ASSERT_TRUE(moved.write(bytes_of("moved")).has_value());
    ASSERT_TRUE(moved.commit().has_value());
    EXPECT_FALSE(moved.commit().has_value());
    EXPECT_EQ(read_whole_file(target_).value(), "moved");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"song.mp3"});
}

#ifndef _WIN32 // symbolic links as a plain user makes them
TEST_F(ReplacementFileTest, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
    fs::create_symlink(target_, dir_ / "link.mp3");
    auto replacement = ReplacementFile::create_beside(dir_ / "link.mp3");
    ASSERT_TRUE(replacement.has_value());
    ASSERT_TRUE(replacement->write(bytes_of("through the link")).has_value());
    ASSERT_TRUE(replacement->commit().has_value());
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.mp3"));
    EXPECT_EQ(read_whole_file(target_).value(), "through the link");
}
#endif

TEST_F(ReplacementFileTest, RefusesTargetsThatCannotBeWritten) {
    fs::permissions(target_, fs::perms(0444));
    auto read_only = ReplacementFile::create_beside(target_);
    ASSERT_FALSE(read_only.has_value());
    EXPECT_EQ(read_only.error(), os_error(EACCES, win::access_denied));

    auto missing = ReplacementFile::create_beside(dir_ / "missing.mp3");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), os_error(ENOENT, win::file_not_found));
    EXPECT_FALSE(fs::exists(dir_ / "missing.mp3"));

    fs::create_directory(dir_ / "folder.mp3");
    auto folder = ReplacementFile::create_beside(dir_ / "folder.mp3");
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), os_error(EISDIR, win::access_denied));

    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"folder.mp3", "song.mp3"}));
    EXPECT_EQ(read_whole_file(target_).value(), "original contents");
}

// The writer rewrites a tag in place only when the folder refuses the new file, never when
// creating it failed for another reason (a full disk, too many open files).
TEST_F(ReplacementFileTest, OnlyARefusalOfAccessCountsAsAFolderThatRefusesNewFiles) {
#ifdef _WIN32
    EXPECT_TRUE(is_access_denied(os_error(0, win::access_denied)));
    // Full disk, too many open files, not found, exists, write-protected.
    for (unsigned long code :
         {win::disk_full, 4ul, win::file_not_found, win::already_exists, 19ul}) {
        EXPECT_FALSE(is_access_denied(os_error(0, code))) << code;
    }
#else
    for (int code : {EACCES, EPERM}) {
        EXPECT_TRUE(is_access_denied(os_error(code, 0))) << code;
    }
    for (int code : {ENOSPC, EMFILE, ENOENT, EEXIST, EROFS, EIO}) {
        EXPECT_FALSE(is_access_denied(os_error(code, 0))) << code;
    }
#endif
    brumo::platform::testing::refuse_new_files(true);
    auto refused = ReplacementFile::create_beside(target_);
    brumo::platform::testing::refuse_new_files(false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(is_access_denied(refused.error()));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"song.mp3"});
}

TEST_F(ReplacementFileTest, ReplacesAFileWhoseNameIsAsLongAsTheSystemAllows) {
    // 254 bytes of UTF-8: the name fits, but a temporary name made by adding to all of it
    // would be refused as too long.
    std::string name;
    for (int i = 0; i < 82; ++i) {
        name += "曲";
    }
    name += "ab.mp3";
    ASSERT_LE(name.size(), 255u);
    fs::path target = dir_ / name;
    brumo::test::write_file(target, "original");
    auto replacement = ReplacementFile::create_beside(target);
    ASSERT_TRUE(replacement.has_value()) << replacement.error().message();
    ASSERT_TRUE(replacement->write(bytes_of("replaced")).has_value());
    ASSERT_TRUE(replacement->commit().has_value());
    EXPECT_EQ(read_whole_file(target).value(), "replaced");
    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"song.mp3", name}));
}

#ifndef _WIN32 // owners and set-user-ID bits
TEST_F(ReplacementFileTest, KeepsSpecialModeBitsWhenTheOwnerIsGivenBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another owner";
    }
    // Giving the new file its owner clears set-user-ID and set-group-ID: the mode goes last.
    ASSERT_EQ(::chown(target_.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(target_.c_str(), 06750), 0);
    auto replacement = ReplacementFile::create_beside(target_);
    ASSERT_TRUE(replacement.has_value());
    ASSERT_TRUE(replacement->write(bytes_of("new")).has_value());
    ASSERT_TRUE(replacement->commit().has_value());
    struct stat st {};
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1234u);
    EXPECT_EQ(st.st_mode & 07777, 06750u);
}
#endif

TEST_F(ReplacementFileTest, ACommitThatFailsLeavesNoStrayFile) {
    // The target went away, or became a folder, while the new file was written.
    for (bool as_folder : {false, true}) {
        brumo::test::write_file(target_, "original contents");
        {
            auto replacement = ReplacementFile::create_beside(target_);
            ASSERT_TRUE(replacement.has_value());
            ASSERT_TRUE(replacement->write(bytes_of("new")).has_value());
            fs::remove(target_);
            if (as_folder) {
                fs::create_directory(target_);
                brumo::test::write_file(target_ / "inside", "x");
            }
            EXPECT_FALSE(replacement->commit().has_value()) << as_folder;
        }
        if (as_folder) {
            EXPECT_EQ(read_whole_file(target_ / "inside").value(), "x");
            fs::remove_all(target_);
        }
        EXPECT_TRUE(names_in(dir_.path()).empty()) << as_folder;
    }
}
