#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace brumo::platform;
using brumo::test::TempDir;

using brumo::test::bytes_of;

namespace {

std::error_code os_error(int code) {
    return {code, std::system_category()};
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(StripExtendedPrefix, RemovesOnePrefixThenTurnsBackslashesIntoSlashes) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {R"(\\?\C:\Music\a.mp3)", "C:/Music/a.mp3"},
        {R"(\\?\\\?\C:\a.mp3)", "//?/C:/a.mp3"}, // only one prefix goes
        {R"(C:\Music\a.mp3)", "C:/Music/a.mp3"},
        {R"(x\\?\y)", "x//?/y"}, // not at the start: only the separators change
        {R"(\\?\UNC\server\share\a.mp3)", "UNC/server/share/a.mp3"},
        {R"(\\?)", "//?"},
        {R"(\\.\C:\a)", "//./C:/a"},
        {"/already/forward", "/already/forward"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_extended_prefix(c.in), c.out) << c.in;
    }
}

TEST(JoinForDisplay, AddsTheSeparatorOnlyWhereTheParentLacksOne) {
    struct Case {
        std::string_view parent, name, out;
    };
    const Case cases[] = {
        {"/music", "a.mp3", "/music/a.mp3"},
        {"/music/", "a.mp3", "/music/a.mp3"},
        {R"(C:/Music\)", "a.mp3", R"(C:/Music\a.mp3)"},
        {"C:/Music/Artist", "Song.mp3", "C:/Music/Artist/Song.mp3"},
        {"/", "a.mp3", "/a.mp3"},
        {"", "a.mp3", "a.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_for_display(c.parent, c.name), c.out) << c.parent << " + " << c.name;
    }
}

TEST(SystemErrorText, IsTheSystemMessageAndTheCode) {
    EXPECT_EQ(system_error_text(os_error(ENOENT)), "No such file or directory (os error 2)");
    EXPECT_EQ(system_error_text(os_error(EACCES)), "Permission denied (os error 13)");
    EXPECT_EQ(system_error_text(os_error(EEXIST)), "File exists (os error 17)");
    EXPECT_EQ(system_error_text(std::make_error_code(std::errc::no_space_on_device)),
              "No space left on device (os error 28)");
}

TEST(UsableCpuCount, FollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(brumo::platform::usable_cpu_count(), 1u);
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(brumo::platform::usable_cpu_count(), static_cast<unsigned>(CPU_COUNT(&saved)));
}

TEST(TempDir, FollowsTmpdirOnEveryCall) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    {
        ScopedEnv env("TMPDIR", "/some/where/");
        EXPECT_EQ(temp_dir(), fs::path("/some/where/"));
        ::setenv("TMPDIR", "/else", 1);
        EXPECT_EQ(temp_dir(), fs::path("/else"));
    }
    {
        ScopedEnv env("TMPDIR", nullptr);
        EXPECT_EQ(temp_dir(), fs::path("/tmp"));
    }
    {
        ScopedEnv env("TMPDIR", "");
        EXPECT_EQ(temp_dir(), fs::path("/tmp"));
    }
}

TEST(TempDir, WithoutTmpdirIsTheUsersRuntimeFolderBeforeTheSharedTmp) {
    ScopedEnv tmpdir("TMPDIR", nullptr);
    const struct {
        const char* runtime;
        const char* expected;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000"},
        {nullptr, "/tmp"},
        {"", "/tmp"},
        {"relative/run", "/tmp"}, // not absolute: invalid, so ignored
    };
    for (const auto& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(temp_dir(), fs::path(c.expected)) << (c.runtime ? c.runtime : "(unset)");
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    ScopedEnv env("TMPDIR", "/mine");
    EXPECT_EQ(temp_dir(), fs::path("/mine"));
}

TEST(CanonicalPath, ResolvesLinksAndRelativeNames) {
    TempDir dir;
    fs::create_directory(dir / "real");
    brumo::test::write_file(dir / "real" / "a.mp3", "x");
    fs::create_directory_symlink(dir / "real", dir / "link");
    fs::create_symlink(dir / "real" / "a.mp3", dir / "song-link.mp3");
    fs::path expected = fs::canonical(dir / "real" / "a.mp3");

    auto via_folder_link = canonical_path(dir / "link" / "a.mp3");
    ASSERT_TRUE(via_folder_link.has_value());
    EXPECT_EQ(*via_folder_link, expected);
    auto via_file_link = canonical_path(dir / "song-link.mp3");
    ASSERT_TRUE(via_file_link.has_value());
    EXPECT_EQ(*via_file_link, expected);
    auto dotted = canonical_path(dir / "real" / ".." / "real" / "a.mp3");
    ASSERT_TRUE(dotted.has_value());
    EXPECT_EQ(*dotted, expected);

    fs::path old_cwd = fs::current_path();
    fs::current_path(dir / "real");
    auto relative = canonical_path("a.mp3");
    fs::current_path(old_cwd);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(*relative, expected);
}

TEST(CanonicalPath, WorksForAFileThatCannotBeReadAndFailsForAMissingOne) {
    TempDir dir;
    brumo::test::write_file(dir / "locked.mp3", "x");
    fs::permissions(dir / "locked.mp3", fs::perms::none);
    EXPECT_TRUE(canonical_path(dir / "locked.mp3").has_value());

    auto missing = canonical_path(dir / "missing.mp3");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), os_error(ENOENT));
}

TEST(File, ReadsAtOffsetsAndStopsAtTheEnd) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "0123456789");
    auto file = File::open_read(dir / "f");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size().value(), 10u);
    std::uint8_t buffer[4];
    EXPECT_EQ(file->read_at(3, buffer).value(), 4u);
    EXPECT_EQ(std::string(buffer, buffer + 4), "3456");
    EXPECT_EQ(file->read_at(8, buffer).value(), 2u);
    EXPECT_EQ(file->read_at(10, buffer).value(), 0u);
    EXPECT_EQ(file->read_at(1000, buffer).value(), 0u);
}

TEST(File, IsNotInheritedByChildProcesses) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "x");
    auto reader = File::open_read(dir / "f");
    auto writer = File::open_read_write(dir / "f");
    ASSERT_TRUE(reader && writer);
    EXPECT_NE(::fcntl(reader->native_handle(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(writer->native_handle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(File, OpenFailsWithTheSystemError) {
    TempDir dir;
    auto missing = File::open_read(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), os_error(ENOENT));
    // Never created.
    auto missing_rw = File::open_read_write(dir / "missing");
    ASSERT_FALSE(missing_rw.has_value());
    EXPECT_EQ(missing_rw.error(), os_error(ENOENT));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(File, OpenForWritingRefusesAReadOnlyFileEvenForRoot) {
    TempDir dir;
    brumo::test::write_file(dir / "ro.mp3", "abc");
    fs::permissions(dir / "ro.mp3", fs::perms::owner_read | fs::perms::group_read);
    auto file = File::open_read_write(dir / "ro.mp3");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), os_error(EACCES));
    EXPECT_EQ(system_error_text(file.error()), "Permission denied (os error 13)");
}

TEST(File, AppendCreatesTheFileAndNeverTruncatesIt) {
    brumo::test::TempDir dir;
    const auto path = dir / "log.txt";
    for (std::string_view piece : {"one\n", "two\n"}) {
        auto file = brumo::platform::File::open_append(path);
        ASSERT_TRUE(file.has_value()) << file.error().message();
        ASSERT_TRUE(file->append(
            std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())));
    }
    const auto bytes = brumo::test::read_file(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\ntwo\n");
    EXPECT_FALSE(brumo::platform::File::open_append(dir / "missing" / "log.txt").has_value());
}

TEST(File, WritesAtOffsetsAndSyncs) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "0123456789");
    auto file = File::open_read_write(dir / "f");
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write_at(2, bytes_of("ab")).has_value());
    ASSERT_TRUE(file->write_at(12, bytes_of("z")).has_value());
    ASSERT_TRUE(file->sync().has_value());
    auto whole = read_whole_file(dir / "f");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, std::string("01ab456789\0\0z", 13));
}

TEST(FailWritesAfter, TheWriteThatCrossesTheLimitFailsWithNoSpace) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "");
    auto file = File::open_read_write(dir / "f");
    ASSERT_TRUE(file.has_value());
    brumo::platform::testing::fail_writes_after(10);
    EXPECT_TRUE(file->write_at(0, bytes_of("12345678")).has_value());
    auto crossing = file->write_at(8, bytes_of("abcd"));
    auto later = file->write_at(12, bytes_of("x"));
    brumo::platform::testing::fail_writes_after(-1);
    ASSERT_FALSE(crossing.has_value());
    EXPECT_EQ(crossing.error(), os_error(ENOSPC));
    ASSERT_FALSE(later.has_value());
    // What fitted was stored, as on a full disk.
    EXPECT_EQ(read_whole_file(dir / "f").value(), "12345678ab");
    EXPECT_TRUE(file->write_at(12, bytes_of("x")).has_value());
}

TEST(ReadWholeFile, ReadsEveryByte) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        content.push_back(static_cast<char>(i * 7));
    }
    brumo::test::write_file(dir / "big", content);
    brumo::test::write_file(dir / "empty", "");
    EXPECT_EQ(read_whole_file(dir / "big").value(), content);
    EXPECT_EQ(read_whole_file(dir / "empty").value(), "");
}

TEST(ReadWholeFile, FailsWithTheSystemError) {
    TempDir dir;
    auto missing = read_whole_file(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(system_error_text(missing.error()), "No such file or directory (os error 2)");
    auto folder = read_whole_file(dir.path());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), os_error(EISDIR));
    auto device = read_whole_file("/dev/zero");
    ASSERT_FALSE(device.has_value()); // never an endless read
}
