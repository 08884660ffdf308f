/*
 * Checks on real files in temporary directories that moving a file never overwrites an existing
 * name and that removing one takes files and links but not folders. The move tests are
 * parameterized and run under both settings of a switch that refuses renameat2, which the fixture
 * sets before each test and clears afterwards. Failures are compared with the error expected on
 * the platform, and file contents are read back to show which file ended up where.
 */
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace brumo::platform;
using brumo::test::os_error;
using brumo::test::os_error_text;
using brumo::test::TempDir;
namespace win = brumo::test::win;

namespace {

// A file that can't be read yields a marker text that no test writes, so a missing file shows up
// as an ordinary mismatch.
std::string contents(const fs::path& p) {
    return read_whole_file(p).value_or("<unreadable>");
}

// Runs each test once with renameat2 and once on the link + unlink path (on Windows the switch
// changes nothing).
class MoveNoReplace : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { brumo::platform::testing::refuse_renameat2(GetParam()); }
    // The switch outlives the fixture object, so it is put back here; otherwise later tests in the
    // same process would still run with renameat2 refused.
    void TearDown() override { brumo::platform::testing::refuse_renameat2(false); }
    TempDir dir_;
};

} // namespace

TEST_P(MoveNoReplace, MovesAFile) {
    brumo::test::write_file(dir_ / "a.mp3", "a");
    fs::create_directory(dir_ / "Artist");
    ASSERT_TRUE(move_no_replace(dir_ / "a.mp3", dir_ / "Artist" / "b.mp3").has_value());
    EXPECT_FALSE(fs::exists(dir_ / "a.mp3"));
    EXPECT_EQ(contents(dir_ / "Artist" / "b.mp3"), "a");
}

TEST_P(MoveNoReplace, NeverReplacesWhatIsThere) {
    brumo::test::write_file(dir_ / "a.mp3", "a");
    brumo::test::write_file(dir_ / "b.mp3", "b");
    auto moved = move_no_replace(dir_ / "a.mp3", dir_ / "b.mp3");
    ASSERT_FALSE(moved.has_value());
    // Both files are read back after the error, since a failed move must leave the source as well
    // as the target intact.
    EXPECT_EQ(moved.error(), os_error(EEXIST, win::already_exists));
    EXPECT_EQ(contents(dir_ / "a.mp3"), "a");
    EXPECT_EQ(contents(dir_ / "b.mp3"), "b");

    // Not a folder, nor a dangling link either.
    fs::create_directory(dir_ / "folder");
    EXPECT_FALSE(move_no_replace(dir_ / "a.mp3", dir_ / "folder").has_value());
#ifndef _WIN32 // symbolic links as a plain user makes them
    // The link's target doesn't exist, so a check that follows links would call the name free. The
    // move must still treat it as taken.
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    EXPECT_FALSE(move_no_replace(dir_ / "a.mp3", dir_ / "dangling").has_value());
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
#endif
    EXPECT_EQ(contents(dir_ / "a.mp3"), "a");
}

// A separate check for existence followed by a rename could let both threads through, the second
// replacing the first. The rounds use fresh names and repeat the race to give such an overlap many
// chances.
TEST_P(MoveNoReplace, OfTwoMovesRacingToOneNameExactlyOneWins) {
    for (int round = 0; round < 100; ++round) {
        fs::path first = dir_ / ("first" + std::to_string(round));
        fs::path second = dir_ / ("second" + std::to_string(round));
        fs::path target = dir_ / ("target" + std::to_string(round));
        brumo::test::write_file(first, "first");
        brumo::test::write_file(second, "second");
        std::atomic<bool> go{false};
        // Each result is written by one thread and read only after both joins, so neither needs a
        // lock.
        std::expected<void, std::error_code> a, b;
        std::thread ta([&] {
            // Both threads spin until the flag is set, which brings the two moves close together
            // in time.
            while (!go) {
            }
            a = move_no_replace(first, target);
        });
        std::thread tb([&] {
            while (!go) {
            }
            b = move_no_replace(second, target);
        });
        go = true;
        ta.join();
        tb.join();
        // Two unequal booleans mean one success and one failure; both winning or both losing fails
        // the round.
        ASSERT_NE(a.has_value(), b.has_value()) << "round " << round;
        const auto& loser = a.has_value() ? b : a;
        EXPECT_EQ(loser.error(), os_error(EEXIST, win::already_exists));
        EXPECT_EQ(contents(target), a.has_value() ? "first" : "second");
        // The loser's source must survive with its own text: if the first move wins, the target
        // holds "first" and the second file still holds "second".
        EXPECT_EQ(contents(a.has_value() ? second : first), a.has_value() ? "second" : "first");
    }
}

TEST_P(MoveNoReplace, FailsForAMissingSource) {
    auto moved = move_no_replace(dir_ / "missing.mp3", dir_ / "b.mp3");
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error(), os_error(ENOENT, win::file_not_found));
    // A failed move must not leave an empty or partial target behind.
    EXPECT_FALSE(fs::exists(dir_ / "b.mp3"));
}

// The generator turns the parameter into a readable suffix: false runs as Renameat2, true as
// LinkThenUnlink.
INSTANTIATE_TEST_SUITE_P(Paths, MoveNoReplace, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "LinkThenUnlink" : "Renameat2";
                         });

TEST(RemoveFile, RemovesFilesReadOnlyOnesToo) {
    TempDir dir;
    brumo::test::write_file(dir / "a.mp3", "a");
    brumo::test::write_file(dir / "ro.mp3", "ro");
    // On POSIX, deleting depends on the directory's permissions and not on the file's mode; on
    // Windows the read-only attribute itself blocks deletion, so remove_file has to cope with it.
    fs::permissions(dir / "ro.mp3", fs::perms(0444)); // on Windows the read-only attribute
    EXPECT_TRUE(remove_file(dir / "a.mp3").has_value());
    EXPECT_TRUE(remove_file(dir / "ro.mp3").has_value());
    EXPECT_FALSE(fs::exists(dir / "a.mp3"));
    EXPECT_FALSE(fs::exists(dir / "ro.mp3"));
}

TEST(RemoveFile, NeverRemovesAFolder) {
    TempDir dir;
    fs::create_directory(dir / "folder.mp3");
    auto removed = remove_file(dir / "folder.mp3");
    ASSERT_FALSE(removed.has_value());
    // Compares the message texts here, not the error codes, so the wording a user would see is
    // what is fixed.
    EXPECT_EQ(system_error_text(removed.error()), os_error_text(EACCES, win::access_denied));
    EXPECT_TRUE(fs::is_directory(dir / "folder.mp3"));
}

#ifndef _WIN32 // symbolic links as a plain user makes them
TEST(RemoveFile, RemovesALinkButNotWhatItLeadsTo) {
    TempDir dir;
    brumo::test::write_file(dir / "a.mp3", "a");
    fs::create_symlink(dir / "a.mp3", dir / "link.mp3");
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink(dir / "folder", dir / "folder-link");
    EXPECT_TRUE(remove_file(dir / "link.mp3").has_value());
    // A link to a folder counts as a link: it is removed, while the folder it leads to stays. This
    // is the counterpart of the test above, where a real folder is refused.
    EXPECT_TRUE(remove_file(dir / "folder-link").has_value());
    EXPECT_EQ(contents(dir / "a.mp3"), "a");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}
#endif

// A name that is already gone is reported as an error, not taken as success.
TEST(RemoveFile, FailsForAMissingFile) {
    TempDir dir;
    auto removed = remove_file(dir / "missing.mp3");
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(system_error_text(removed.error()), os_error_text(ENOENT, win::file_not_found));
}
