/*
 * Checks the platform layer against the real system: files in temporary folders, environment
 * variables, the affinity mask and open handles. The text helpers are driven by tables of cases;
 * the other tests set up a state, call the layer and compare its answer with what the system
 * itself says. Expected failures are written as a pair, errno first and Windows code second, so
 * that one line serves both systems. Several tests change state that the whole process shares
 * (current folder, affinity, write limit) and put it back before the checks that could end the
 * test early.
 */
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace brumo::platform;
using brumo::test::os_error;
using brumo::test::ScopedEnv;
using brumo::test::TempDir;
namespace win = brumo::test::win;

using brumo::test::bytes_of;

TEST(StripExtendedPrefix, RemovesOnePrefixThenTurnsBackslashesIntoSlashes) {
    struct Case {
        std::string_view in, out;
    };
    // The prefix is the four characters "\\?\" and is matched whole. The bare three-character row
    // is one short of it, and "\\.\" is another prefix, so both keep all their characters and only
    // change separators.
    const Case cases[] = {
        {R"(\\?\C:\Music\a.mp3)", "C:/Music/a.mp3"},
        {R"(\\?\\\?\C:\a.mp3)", "//?/C:/a.mp3"}, // only one prefix goes
        {R"(C:\Music\a.mp3)", "C:/Music/a.mp3"},
        {R"(x\\?\y)", "x//?/y"}, // not at the start: only the separators change
        // A share keeps the two leading separators that make it one ("UNC/..." would be a folder).
        {R"(\\?\UNC\server\share\a.mp3)", "//server/share/a.mp3"},
        {R"(\\?\UNC\サーバー\共有\曲.mp3)", "//サーバー/共有/曲.mp3"},
        {R"(\\?\C:\)", "C:/"},
        {R"(\\?)", "//?"},
        {R"(\\.\C:\a)", "//./C:/a"},
        {"/already/forward", "/already/forward"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_extended_prefix(c.in), c.out) << c.in;
    }
}

// Both grammars are checked on either system because the style can be passed in. Only the added
// separator depends on it: separators already in the parent stay as they are, which is why
// "/music" gives the mixed "/music\a.mp3" for Windows.
TEST(JoinForDisplay, AddsTheSeparatorOfTheGrammarOnlyWhereTheParentLacksOne) {
    struct Case {
        std::string_view parent, name, posix, windows;
    };
    // An empty parent gets no separator in either style; adding one would turn the relative
    // "a.mp3" into a name at the root.
    const Case cases[] = {
        {"/music", "a.mp3", "/music/a.mp3", R"(/music\a.mp3)"},
        {"/music/", "a.mp3", "/music/a.mp3", "/music/a.mp3"},
        // On Linux "\" is part of a name: the folder "Music\" gets its "/".
        {R"(C:/Music\)", "a.mp3", R"(C:/Music\/a.mp3)", R"(C:/Music\a.mp3)"},
        {"C:/Music/Artist", "Song.mp3", "C:/Music/Artist/Song.mp3", R"(C:/Music/Artist\Song.mp3)"},
        {"C:/", "Song.mp3", "C:/Song.mp3", "C:/Song.mp3"},
        // A bare drive is the drive's current folder: "D:x" stays in it, "D:\x" would not.
        {"D:", "x.mp3", "D:/x.mp3", "D:x.mp3"},
        {"//server/share", "a.mp3", "//server/share/a.mp3", R"(//server/share\a.mp3)"},
        {"/音楽", "曲.mp3", "/音楽/曲.mp3", R"(/音楽\曲.mp3)"},
        {"/", "a.mp3", "/a.mp3", "/a.mp3"},
        {"", "a.mp3", "a.mp3", "a.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_for_display(c.parent, c.name, PathStyle::posix), c.posix)
            << c.parent << " + " << c.name;
        EXPECT_EQ(join_for_display(c.parent, c.name, PathStyle::windows), c.windows)
            << c.parent << " + " << c.name;
        // Without a style argument the result must match the row for native_path_style, so this
        // line checks a different column on each system.
        EXPECT_EQ(join_for_display(c.parent, c.name),
                  native_path_style == PathStyle::windows ? c.windows : c.posix);
    }
}

TEST(PathText, UnicodeNamesGoBothWaysUnchanged) {
    for (std::string_view text :
         {"C:/音楽/曲 - アーティスト.mp3", "/tmp/é/ü.mp3", "plain.mp3", ""}) {
        const fs::path p = path_from_utf8(text);
        // path_to_utf8 gives an optional. Comparing it with a string holds only when it has a
        // value, so a failed conversion fails here too, even for the empty text.
        EXPECT_EQ(path_to_utf8(p), std::string(text));
    }
#ifdef _WIN32
    // The wide form, not the ANSI code page.
    EXPECT_EQ(path_from_utf8("曲.mp3").native(), std::wstring(L"\u66f2.mp3"));
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(path_to_utf8(fs::path(std::wstring(L"a\xD800"
                                                 L"b.mp3"))),
              std::nullopt);
#endif
}

#ifdef _WIN32
// The message depends on the display language, so no literal can be expected. The test checks the
// shape first, then builds the same text from FormatMessageW and compares the two.
TEST(SystemErrorText, IsTheSystemMessageAndTheCode) {
    // The message in the system's language (whatever it is here), no line end, then the code.
    const std::regex form(R"(^[^\r\n]*[^\s] \(os error 2\)$)");
    const std::string not_found = system_error_text(os_error(ENOENT, win::file_not_found));
    EXPECT_TRUE(std::regex_match(not_found, form)) << not_found;
    wchar_t message[512] = {};
    // No arguments are passed for placeholders such as %1, so FORMAT_MESSAGE_IGNORE_INSERTS has to
    // leave them unexpanded. Language 0 lets the system choose the language.
    ASSERT_NE(::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_FILE_NOT_FOUND, 0, message, 512, nullptr),
              0u);
    std::wstring text(message);
    // System messages end with a line break, sometimes after a space. All of it goes, so that the
    // code follows the last visible character after exactly one space.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    // The path serves only as a way from wide text to UTF-8; no file of that name is meant.
    EXPECT_EQ(not_found, *path_to_utf8(fs::path(text)) + " (os error 2)");
    EXPECT_TRUE(system_error_text(os_error(EACCES, win::access_denied)).ends_with(" (os error 5)"));
    EXPECT_EQ(invalid_name_error(), os_error(EINVAL, win::invalid_name));
}
#else
// Here the full text can be compared: the numbers are Linux errno values and the messages are the
// English ones.
TEST(SystemErrorText, IsTheSystemMessageAndTheCode) {
    EXPECT_EQ(system_error_text(os_error(ENOENT, 0)), "No such file or directory (os error 2)");
    EXPECT_EQ(system_error_text(os_error(EACCES, 0)), "Permission denied (os error 13)");
    EXPECT_EQ(system_error_text(os_error(EEXIST, 0)), "File exists (os error 17)");
    // This code comes from an errc and so carries the generic category. It must still give the
    // same kind of message and the number 28.
    EXPECT_EQ(system_error_text(std::make_error_code(std::errc::no_space_on_device)),
              "No space left on device (os error 28)");
}
#endif

// Each pair names an errno and its Windows counterpart. Errors about one particular file, such as
// not found or access denied, must give false, or a caller could not tell them from a shortage
// that affects every file.
TEST(ResourceExhaustion, IsOutOfHandlesOrMemoryInTheSystemsOwnCodes) {
    // Windows: ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY.
    EXPECT_TRUE(is_resource_exhaustion(os_error(EMFILE, 4)));
    EXPECT_TRUE(is_resource_exhaustion(os_error(ENOMEM, 8)));
    EXPECT_TRUE(is_resource_exhaustion(os_error(ENFILE, 14)));
    // The portable errc must be recognised as well as the system's raw numbers.
    EXPECT_TRUE(is_resource_exhaustion(std::make_error_code(std::errc::too_many_files_open)));
    EXPECT_FALSE(is_resource_exhaustion(os_error(ENOENT, win::file_not_found)));
    EXPECT_FALSE(is_resource_exhaustion(os_error(EACCES, win::access_denied)));
    // A default error_code has the value 0, which means success, and is no shortage.
    EXPECT_FALSE(is_resource_exhaustion(std::error_code()));
}

#ifdef _WIN32
// Narrows the process to one processor, expects a count of 1, then widens it again. The count
// therefore has to come from the mask at the time of the call, not from the number of processors
// in the machine or a value kept from earlier.
TEST(UsableCpuCount, FollowsTheAffinityMask) {
    DWORD_PTR saved = 0, system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &saved, &system));
    // ~saved + 1 is the two's complement negative, and ANDing it with the mask leaves the lowest
    // set bit: 1100 becomes 0011 + 1 = 0100, and 1100 & 0100 = 0100.
    const DWORD_PTR one = saved & (~saved + 1); // the lowest processor of the mask
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), one));
    EXPECT_EQ(brumo::platform::usable_cpu_count(), 1u);
    // The check above is an EXPECT, which does not leave the test, so the old mask is restored
    // even when the count was wrong.
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), saved));
    EXPECT_GE(brumo::platform::usable_cpu_count(), 1u);
}

TEST(TempDir, FollowsTmpOnEveryCallWithTheSeparatorAtTheEnd) {
    TempDir dir;
    fs::create_directory(dir / "一時");
    const std::string folder = brumo::test::utf8(dir / "一時");
    ScopedEnv tmp("TMP", folder);
    // The folder has a name outside ASCII, so the variable must be read as wide text. The closing
    // backslash belongs to the result although TMP was set without one.
    EXPECT_EQ(brumo::test::utf8(temp_dir()), folder + "\\");
    ScopedEnv tmp_again("TMP", brumo::test::utf8(dir.path()));
    EXPECT_EQ(brumo::test::utf8(temp_dir()), brumo::test::utf8(dir.path()) + "\\");
}
#else
// The expected count is taken from the mask the test started with, since a container or taskset
// may already allow fewer processors than the machine has.
TEST(UsableCpuCount, FollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor that is allowed already. A fixed choice such as processor 0 may
    // lie outside the permitted set, and sched_setaffinity would then fail with EINVAL.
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
    // With this variable unset, the fallback checked below can only be /tmp, whatever session the
    // test runs in.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    {
        ScopedEnv env("TMPDIR", "/some/where/");
        // Paths compare element by element and a closing slash counts as an empty last element, so
        // this also checks that the slash is kept.
        EXPECT_EQ(temp_dir(), fs::path("/some/where/"));
        // Changes the variable between two calls; a value remembered from the first would still
        // give /some/where/.
        brumo::test::set_env("TMPDIR", "/else");
        EXPECT_EQ(temp_dir(), fs::path("/else"));
    }
    {
        ScopedEnv env("TMPDIR", std::nullopt);
        EXPECT_EQ(temp_dir(), fs::path("/tmp"));
    }
    {
        // A variable that is set but empty counts as unset. Taken literally it would give an empty
        // path, which means the current folder once a name is joined to it.
        ScopedEnv env("TMPDIR", "");
        EXPECT_EQ(temp_dir(), fs::path("/tmp"));
    }
}

TEST(TempDir, WithoutTmpdirIsTheUsersRuntimeFolderBeforeTheSharedTmp) {
    // TMPDIR has to be unset for the table, because it is preferred to XDG_RUNTIME_DIR, as the
    // last check shows with both set.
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

// Symbolic links as a plain user makes them: a POSIX matter here.
TEST(CanonicalPath, ResolvesLinksAndRelativeNames) {
    TempDir dir;
    fs::create_directory(dir / "real");
    brumo::test::write_file(dir / "real" / "a.mp3", "x");
    fs::create_directory_symlink(dir / "real", dir / "link");
    fs::create_symlink(dir / "real" / "a.mp3", dir / "song-link.mp3");
    // The temporary folder may itself lie behind a link, so the expected path is resolved too
    // instead of being joined from its parts.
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
    // The old folder comes back before the ASSERT, which returns on failure and would leave the
    // process inside a folder that belongs to this test.
    fs::current_path(old_cwd);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(*relative, expected);
}
#endif

TEST(CanonicalPath, IsAbsoluteWithDotsResolvedAndInTheSystemsForm) {
    TempDir dir;
    using brumo::test::u8path;
    fs::create_directory(dir / "音楽");
    brumo::test::write_file(dir / "音楽" / u8path("曲.mp3"), "x");
    // Goes into the folder, up with ".." and in again, so the result must name the file without
    // any trace of the detour.
    auto dotted = canonical_path(dir / "音楽" / ".." / u8path("音楽") / u8path("曲.mp3"));
    ASSERT_TRUE(dotted.has_value());
    const std::string text = brumo::test::utf8(*dotted);
    EXPECT_TRUE(text.ends_with("曲.mp3")) << text;
    EXPECT_EQ(text.find(".."), std::string::npos) << text;
#ifdef _WIN32
    EXPECT_TRUE(text.starts_with(R"(\\?\)")) << text;
    // After the "\\?\" prefix Windows no longer turns "/" into "\", so a slash left in the path
    // would be taken as part of a name.
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    // Mixed separators in the request change nothing.
    auto mixed = canonical_path(path_from_utf8(brumo::test::utf8(dir.path()) + "/音楽\\曲.mp3"));
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(*mixed, *dotted);
#else
    EXPECT_TRUE(text.starts_with('/')) << text;
#endif
}

TEST(CanonicalPath, WorksForAFileThatCannotBeReadAndFailsForAMissingOne) {
    TempDir dir;
    brumo::test::write_file(dir / "locked.mp3", "x");
    // Finding the canonical path needs access to the folders on the way, not to the contents of
    // the file, so a file without any permission bits must still resolve.
    fs::permissions(dir / "locked.mp3", fs::perms::none);
    EXPECT_TRUE(canonical_path(dir / "locked.mp3").has_value());

    auto missing = canonical_path(dir / "missing.mp3");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), os_error(ENOENT, win::file_not_found));
}

TEST(File, ReadsAtOffsetsAndStopsAtTheEnd) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "0123456789");
    auto file = File::open_read(dir / "f");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size().value(), 10u);
    std::uint8_t buffer[4];
    // Ten bytes and a buffer of four: offset 3 gives "3456", offset 8 only the two bytes "89". At
    // the end and far beyond it the answer is a successful 0, so callers must look at the count
    // and not only for an error.
    EXPECT_EQ(file->read_at(3, buffer).value(), 4u);
    EXPECT_EQ(std::string(buffer, buffer + 4), "3456");
    EXPECT_EQ(file->read_at(8, buffer).value(), 2u);
    EXPECT_EQ(file->read_at(10, buffer).value(), 0u);
    EXPECT_EQ(file->read_at(1000, buffer).value(), 0u);
}

// A handle that leaks into a child keeps the file open after this process has closed it. Both ways
// of opening are checked, as each needs the protection.
TEST(File, IsNotInheritedByChildProcesses) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "x");
    auto reader = File::open_read(dir / "f");
    auto writer = File::open_read_write(dir / "f");
    ASSERT_TRUE(reader && writer);
#ifdef _WIN32
    for (const File* file : {&*reader, &*writer}) {
        DWORD flags = 0;
        ASSERT_TRUE(::GetHandleInformation(file->native_handle(), &flags));
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    }
#else
    // FD_CLOEXEC makes the system close the descriptor when the process starts another program
    // with exec.
    EXPECT_NE(::fcntl(reader->native_handle(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(writer->native_handle(), F_GETFD) & FD_CLOEXEC, 0);
#endif
}

TEST(File, OpenFailsWithTheSystemError) {
    TempDir dir;
    auto missing = File::open_read(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), os_error(ENOENT, win::file_not_found));
    // Never created.
    auto missing_rw = File::open_read_write(dir / "missing");
    ASSERT_FALSE(missing_rw.has_value());
    EXPECT_EQ(missing_rw.error(), os_error(ENOENT, win::file_not_found));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(File, OpenForWritingRefusesAReadOnlyFileEvenForRoot) {
    TempDir dir;
    brumo::test::write_file(dir / "ro.mp3", "abc");
    // No one has a write bit now. Root passes the permission check of a plain open, so for root
    // the refusal has to come from looking at the mode itself.
    fs::permissions(dir / "ro.mp3", fs::perms::owner_read | fs::perms::group_read);
    auto file = File::open_read_write(dir / "ro.mp3");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), os_error(EACCES, win::access_denied));
#ifndef _WIN32
    EXPECT_EQ(system_error_text(file.error()), "Permission denied (os error 13)");
#endif
}

TEST(File, AppendCreatesTheFileAndNeverTruncatesIt) {
    brumo::test::TempDir dir;
    const auto path = dir / "log.txt";
    // Each pass opens the file anew and closes it at the end of the pass. The first open creates
    // the file, the second finds "one" there and must add after it.
    for (std::string_view piece : {"one\n", "two\n"}) {
        auto file = brumo::platform::File::open_append(path);
        ASSERT_TRUE(file.has_value()) << file.error().message();
        ASSERT_TRUE(file->append(
            std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())));
    }
    const auto bytes = brumo::test::read_file(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\ntwo\n");
    // Only the file is created on demand, never the folder above it.
    EXPECT_FALSE(brumo::platform::File::open_append(dir / "missing" / "log.txt").has_value());
}

TEST(File, WritesAtOffsetsAndSyncs) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "0123456789");
    auto file = File::open_read_write(dir / "f");
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write_at(2, bytes_of("ab")).has_value());
    // The file ends at 10, so writing at 12 leaves a gap at 10 and 11, which reads back as zeros;
    // the length becomes 13.
    ASSERT_TRUE(file->write_at(12, bytes_of("z")).has_value());
    ASSERT_TRUE(file->sync().has_value());
    auto whole = read_whole_file(dir / "f");
    ASSERT_TRUE(whole.has_value());
    // The length is given because the text holds zero bytes; without it the string would end after
    // "01ab456789".
    EXPECT_EQ(*whole, std::string("01ab456789\0\0z", 13));
}

TEST(FailWritesAfter, TheWriteThatCrossesTheLimitFailsWithNoSpace) {
    TempDir dir;
    brumo::test::write_file(dir / "f", "");
    auto file = File::open_read_write(dir / "f");
    ASSERT_TRUE(file.has_value());
    // The limit counts bytes over several writes. Of 10, the first write uses 8; the second brings
    // 4, of which 2 fit before it fails, and the third finds no room at all.
    brumo::platform::testing::fail_writes_after(10);
    EXPECT_TRUE(file->write_at(0, bytes_of("12345678")).has_value());
    auto crossing = file->write_at(8, bytes_of("abcd"));
    auto later = file->write_at(12, bytes_of("x"));
    // Lifts the limit before any ASSERT can end the test, since it would otherwise hit the writes
    // of later tests.
    brumo::platform::testing::fail_writes_after(-1);
    ASSERT_FALSE(crossing.has_value());
    EXPECT_EQ(crossing.error(), os_error(ENOSPC, win::disk_full));
    ASSERT_FALSE(later.has_value());
    // What fitted was stored, as on a full disk.
    EXPECT_EQ(read_whole_file(dir / "f").value(), "12345678ab");
    EXPECT_TRUE(file->write_at(12, bytes_of("x")).has_value());
}

TEST(ReadWholeFile, ReadsEveryByte) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        // 7 is odd, so each run of 256 bytes holds every byte value once, zero and line ends
        // included. A read that stops at a zero or translates line ends would show.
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
    EXPECT_EQ(system_error_text(missing.error()),
              brumo::test::os_error_text(ENOENT, win::file_not_found));
    // Linux can open a folder for reading and fails only at the read, with EISDIR, so the error of
    // the read has to be passed on as well.
    auto folder = read_whole_file(dir.path());
    ASSERT_FALSE(folder.has_value());
    // Windows refuses to open a folder for reading.
    EXPECT_EQ(folder.error(), os_error(EISDIR, win::access_denied));
#ifndef _WIN32
    auto device = read_whole_file("/dev/zero");
    ASSERT_FALSE(device.has_value()); // never an endless read
#endif
}
