// The diagnostics log: created on the first entry, appended to, never disturbing the caller.

#include "log/crash_log.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brumo {
namespace {

namespace fs = std::filesystem;

using TmpDirOverride = test::TempFolderOverride;

std::string contents(const fs::path& p) {
    const auto bytes = test::read_file(p);
    return {bytes.begin(), bytes.end()};
}

TEST(CrashLog, FirstEntryCreatesTheFileAndLaterEntriesAppend) {
    test::TempDir dir;
    TmpDirOverride tmp(test::utf8(dir.path()));
    const fs::path log = dir / "brumo_crash_log.txt";
    EXPECT_EQ(crash_log_path(), log);
    ASSERT_FALSE(fs::exists(log));

    append_crash_log("--- BRUMO STARTUP ---");
    EXPECT_EQ(contents(log), "--- BRUMO STARTUP ---\n");

    append_crash_log("JS Error: boom\n  at f (app.js:1:2)");
    append_crash_log("");
    append_crash_log("DEBUG: Command get_mp3_artwork called for: /音楽/曲.mp3");
    append_crash_log(std::string_view("nul\0inside", 10));
    EXPECT_EQ(contents(log), "--- BRUMO STARTUP ---\n"
                             "JS Error: boom\n  at f (app.js:1:2)\n"
                             "\n"
                             "DEBUG: Command get_mp3_artwork called for: /音楽/曲.mp3\n" +
                                 std::string("nul\0inside\n", 11));
}

TEST(CrashLog, DeletedFileIsCreatedAgainWithOnlyTheNewEntry) {
    test::TempDir dir;
    TmpDirOverride tmp(test::utf8(dir.path()));
    append_crash_log("old");
    fs::remove(dir / "brumo_crash_log.txt");
    append_crash_log("new");
    EXPECT_EQ(contents(dir / "brumo_crash_log.txt"), "new\n");
}

TEST(CrashLog, TrailingSeparatorOfTheFolderAddsNoSecondOne) {
    test::TempDir dir;
#ifdef _WIN32
    constexpr std::string_view separator = "\\";
#else
    constexpr std::string_view separator = "/";
#endif
    TmpDirOverride tmp(test::utf8(dir.path()) + std::string(separator));
    EXPECT_EQ(test::utf8(crash_log_path()),
              test::utf8(dir.path()) + std::string(separator) + "brumo_crash_log.txt");
    append_crash_log("x");
    EXPECT_EQ(contents(dir / "brumo_crash_log.txt"), "x\n");
}

TEST(CrashLog, MissingFolderOrUnwritableFileIsIgnoredSilently) {
    test::TempDir dir;
    {
        TmpDirOverride tmp(test::utf8(dir / "does-not-exist"));
        append_crash_log("lost");
        EXPECT_FALSE(fs::exists(dir / "does-not-exist"));
    }
    // A log that is a folder cannot be opened for appending, even by root.
    fs::create_directory(dir / "brumo_crash_log.txt");
    TmpDirOverride tmp(test::utf8(dir.path()));
    append_crash_log("lost too");
    EXPECT_TRUE(fs::is_directory(dir / "brumo_crash_log.txt"));
}

#ifndef _WIN32 // links, FIFOs and owners in a shared /tmp
// Another user of a shared temporary folder may plant anything under the log's name; the
// entry is then dropped and nothing outside the log is touched.
TEST(CrashLog, APlantedLinkFifoOrForeignFileIsNeverWrittenThrough) {
    test::TempDir dir;
    TmpDirOverride tmp(test::utf8(dir.path()));
    const fs::path log = dir / "brumo_crash_log.txt";

    test::write_file(dir / "bashrc", "mine\n");
    fs::create_symlink(dir / "bashrc", log);
    append_crash_log("FRONTEND: echo injected");
    EXPECT_EQ(contents(dir / "bashrc"), "mine\n");
    fs::remove(log);

    fs::create_symlink(dir / "not-yet", log); // a dangling link is not created through either
    append_crash_log("FRONTEND: echo injected");
    EXPECT_FALSE(fs::exists(dir / "not-yet"));
    fs::remove(log);

    // A hard link is no link to the opener: it is our own regular file, by a second name.
    fs::create_hard_link(dir / "bashrc", log);
    append_crash_log("FRONTEND: echo injected");
    EXPECT_EQ(contents(dir / "bashrc"), "mine\n");
    fs::remove(log);

    // Without a reader a FIFO would hold the writer forever.
    ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
    append_crash_log("lost");
    fs::remove(log);

    if (::geteuid() == 0) {
        test::write_file(log, "theirs\n");
        ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
        append_crash_log("lost");
        EXPECT_EQ(contents(log), "theirs\n");
        fs::remove(log);
    }

    append_crash_log("kept");
    EXPECT_EQ(contents(log), "kept\n");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
#endif

TEST(CrashLog, ConcurrentWritersLoseNoEntry) {
    test::TempDir dir;
    TmpDirOverride tmp(test::utf8(dir.path()));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                append_crash_log("entry");
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    const std::string text = contents(dir / "brumo_crash_log.txt");
    EXPECT_EQ(text.size(), 400u * 6u);
}

} // namespace
} // namespace brumo
