// get_mp3_metadata: the walk, the kept entries and every field of the records.

#include "mp3/commands.hpp"
#include "mp3/scan.hpp"
#include "mp3/walk.hpp"
#include "platform/platform.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace brumo::mp3 {
namespace {

namespace fs = std::filesystem;
using test::AudioSpec;
using test::Bytes;
using test::id3v2_tag;
using test::mpeg_audio;
using test::text_frame;

// What a record's `path` holds for the file at `p`: its canonical path as text, on Windows
// without "\\?\" and with "/" for "\".
std::string record_form(const fs::path& p) {
    std::string text = test::utf8(p);
#ifdef _WIN32
    if (text.starts_with(R"(\\?\)")) {
        text.erase(0, 4);
    }
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

std::string real_path(const fs::path& p) {
    return record_form(fs::canonical(p));
}

std::vector<std::string> paths_of(const std::vector<Mp3Metadata>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) {
        out.push_back(r.path);
    }
    return out;
}

void touch_mp3(const fs::path& p) {
    test::write_file(p, mpeg_audio({.frames = 3}));
}

class ScanTest : public ::testing::Test {
  protected:
    test::LogFolder logs;
    test::TempDir music;

    std::vector<Mp3Metadata> scan(const fs::path& p) {
        auto result = get_mp3_metadata(p.string());
        EXPECT_TRUE(result) << (result ? "" : result.error());
        return result ? *result : std::vector<Mp3Metadata>{};
    }
};

TEST_F(ScanTest, MissingFolderIsTheOnlyFailureAndIsLoggedFirst) {
    for (std::string dir : {(music / "nope").string(), std::string()}) {
        auto result = get_mp3_metadata(dir);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "The directory does not exist: " + dir);
    }
    EXPECT_EQ(logs.log(),
              "DEBUG: Command get_mp3_metadata called with path: " + (music / "nope").string() +
                  "\nDEBUG: Command get_mp3_metadata called with path: \n");
}

TEST_F(ScanTest, EmptyFolderAndFolderWithoutMp3GiveAnEmptyList) {
    EXPECT_TRUE(scan(music.path()).empty());
    test::write_file(music / "notes.txt", "x");
    fs::create_directory(music / "sub");
    EXPECT_TRUE(scan(music.path()).empty());
}

TEST_F(ScanTest, AFileAsTheFolderIsScannedAlone) {
    touch_mp3(music / "one.mp3");
    test::write_file(music / "one.txt", "x");
    const auto records = scan(music / "one.mp3");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, real_path(music / "one.mp3"));
    EXPECT_TRUE(scan(music / "one.txt").empty());
}

TEST_F(ScanTest, KeepsRegularFilesWhoseExtensionIsMp3InAnyCase) {
    for (const char* name : {"a.MP3", "b.Mp3", "c.mp3", "..mp3", ".mp3", "d.mp3.bak", "e.mp33",
                             "g.mp", "h", "song."}) {
        touch_mp3(music / name);
    }
    fs::create_directory(music / "f.mp3");
#ifndef _WIN32 // symbolic links as a plain user makes them
    fs::create_symlink(music / "missing.mp3", music / "dangling.mp3");
#endif
    auto names = paths_of(scan(music.path()));
    std::sort(names.begin(), names.end());
    const std::string base = real_path(music.path()) + "/";
    EXPECT_EQ(names, (std::vector<std::string>{base + "..mp3", base + "a.MP3", base + "b.Mp3",
                                               base + "c.mp3"}));
}

TEST_F(ScanTest, WalkIsDepthFirstInListingOrderFolderBeforeContents) {
    // Enough entries per folder that the listing order is not simply the creation order.
    for (int i = 0; i < 12; ++i) {
        touch_mp3(music / ("top" + std::to_string(i) + ".mp3"));
    }
    for (const char* sub : {"A", "B/C", "B/D", "E"}) {
        fs::create_directories(music / sub);
        for (int i = 0; i < 4; ++i) {
            touch_mp3(music / sub / ("s" + std::to_string(i) + ".mp3"));
        }
    }
    // libstdc++'s recursive iterator walks the same way (pre-order, listing order, links not
    // followed) and serves as an independent oracle.
    std::vector<std::string> expected;
    const std::string root = real_path(music.path());
    for (auto it = fs::recursive_directory_iterator(music.path()); it != fs::end(it); ++it) {
        if (it->is_regular_file()) {
            expected.push_back(root +
                               record_form(it->path()).substr(record_form(music.path()).size()));
        }
    }
    const auto records = scan(music.path());
    EXPECT_EQ(paths_of(records), expected);
    // The list stays in walk order whatever the number of readers.
    const auto list = scan_file_list(music.path());
    ASSERT_TRUE(list);
    EXPECT_EQ(scan_files(list->files, 1), scan_files(list->files, 8));
}

#ifndef _WIN32 // symbolic links as a plain user makes them
TEST_F(ScanTest, LinksBelowTheRootAreListedButNotEntered) {
    fs::create_directory(music / "real");
    touch_mp3(music / "real" / "inside.mp3");
    test::TempDir elsewhere;
    touch_mp3(elsewhere / "outside.mp3");
    fs::create_directory_symlink(elsewhere.path(), music / "linked-folder");
    fs::create_symlink(music / "real" / "inside.mp3", music / "alias.mp3");
    fs::create_symlink(elsewhere / "outside.mp3", music / "other.mp3");

    auto records = scan(music.path());
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& r : records) {
        got.emplace_back(r.path, r.filename);
    }
    std::sort(got.begin(), got.end());
    const std::string inside = real_path(music / "real" / "inside.mp3");
    const std::string outside = real_path(elsewhere / "outside.mp3");
    std::vector<std::pair<std::string, std::string>> expected = {
        {inside, "inside.mp3"}, {inside, "inside.mp3"}, {outside, "outside.mp3"}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // The music folder itself given as a link is followed.
    const auto via_link = scan(music / "linked-folder");
    ASSERT_EQ(via_link.size(), 1u);
    EXPECT_EQ(via_link[0].path, outside);
}
#endif

TEST_F(ScanTest, FillsEveryFieldFromTagAndAudio) {
    const Bytes tag = id3v2_tag(4, {text_frame("TIT2", "タイトル"), text_frame("TPE1", "歌手"),
                                    text_frame("TALB", "Album"), text_frame("TYER", "0042")});
    // 383 frames of 1152 samples at 44.1 kHz: 10.005 s.
    const Bytes audio = mpeg_audio({.bitrate_kbps = 192, .sample_rate = 44100, .frames = 383});
    test::write_file(music / "full.mp3", test::concat(tag, audio));

    const auto records = scan(music.path());
    ASSERT_EQ(records.size(), 1u);
    Mp3Metadata expected;
    expected.path = real_path(music / "full.mp3");
    expected.filename = "full.mp3";
    expected.title = "タイトル";
    expected.artist = "歌手";
    expected.album = "Album";
    expected.year = 42;
    expected.duration = 10;
    expected.size = tag.size() + audio.size();
    expected.is_locked = false;
    expected.bitrate = 192;
    expected.sample_rate = 44100;
    EXPECT_EQ(records[0], expected);
}

TEST_F(ScanTest, TagTextsAsTheReaderGivesThem) {
    struct Case {
        std::string name;
        Bytes tag;
        std::optional<std::string> title, artist;
        std::optional<std::int32_t> year;
    };
    const std::vector<Case> cases = {
        {"v23-latin1.mp3",
         id3v2_tag(3, {text_frame("TIT2", "Caf\u00e9 A/B", 0), text_frame("TPE1", "A/B", 0),
                       text_frame("TYER", "2004", 0)}),
         "Caf\u00e9 A/B", std::string("A\0B", 3), 2004},
        {"v23-utf16.mp3", id3v2_tag(3, {text_frame("TIT2", "Ünï", 1), text_frame("TYER", "-5", 1)}),
         "Ünï", std::nullopt, -5},
        {"v24-multi.mp3", id3v2_tag(4, {text_frame("TIT2", std::string("A\0B", 3))}),
         std::string("A\0B", 3), std::nullopt, std::nullopt},
        {"v24-tdrc-only.mp3", id3v2_tag(4, {text_frame("TDRC", "2004")}), std::nullopt,
         std::nullopt, std::nullopt},
        {"year-zero.mp3", id3v2_tag(4, {text_frame("TYER", "0000")}), std::nullopt, std::nullopt,
         std::nullopt},
        {"year-date.mp3", id3v2_tag(4, {text_frame("TYER", "2004-05-01")}), std::nullopt,
         std::nullopt, std::nullopt},
        {"empty-title.mp3", id3v2_tag(4, {text_frame("TIT2", "")}), "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        test::write_file(music / c.name, test::concat(c.tag, mpeg_audio({.frames = 10})));
        const auto records = scan(music / c.name);
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].title, c.title) << c.name;
        EXPECT_EQ(records[0].artist, c.artist) << c.name;
        EXPECT_EQ(records[0].year, c.year) << c.name;
        EXPECT_EQ(records[0].bitrate, 128u) << c.name;
    }
}

TEST_F(ScanTest, NoTagOrAnUnreadableTagLeavesOnlyTheTagFieldsEmpty) {
    const Bytes audio = mpeg_audio({.frames = 50});
    test::write_file(music / "bare.mp3", audio);
    test::write_file(music / "broken.mp3", test::concat(test::unreadable_tag(), audio));
    for (const char* name : {"bare.mp3", "broken.mp3"}) {
        const auto records = scan(music / name);
        ASSERT_EQ(records.size(), 1u);
        const auto& r = records[0];
        EXPECT_EQ(r.title, std::nullopt) << name;
        EXPECT_EQ(r.artist, std::nullopt) << name;
        EXPECT_EQ(r.album, std::nullopt) << name;
        EXPECT_EQ(r.year, std::nullopt) << name;
        EXPECT_EQ(r.bitrate, 128u) << name;
        EXPECT_EQ(r.sample_rate, 44100u) << name;
        EXPECT_EQ(r.size, fs::file_size(music / name)) << name;
        EXPECT_FALSE(r.is_locked);
    }
    EXPECT_EQ(scan(music / "bare.mp3")[0].duration, 1u); // 50 * 1152 / 44100 = 1.306 s
}

TEST_F(ScanTest, DurationFromXingCountCutShortLastFrameAndStrayBytes) {
    // Xing count of 2297 frames at 48 kHz: 55.128 s, however few frames follow.
    Bytes xing = mpeg_audio({.sample_rate = 48000, .frames = 2297, .xing = true});
    xing.resize(xing.size() / 4); // the calculator stops at the count
    test::write_file(music / "xing.mp3", xing);
    EXPECT_EQ(scan(music / "xing.mp3")[0].duration, 55u);

    // 2296 frames at 44.1 kHz: 59.97 s drops its fraction.
    test::write_file(music / "fraction.mp3", mpeg_audio({.frames = 2296}));
    EXPECT_EQ(scan(music / "fraction.mp3")[0].duration, 59u);

    // A last frame cut short counts the whole frames before it (2296 of 2297).
    test::write_file(music / "cut.mp3", mpeg_audio({.frames = 2297, .cut_last_frame = true}));
    const auto cut = scan(music / "cut.mp3");
    EXPECT_EQ(cut[0].duration, 59u);
    EXPECT_EQ(cut[0].bitrate, 128u);

    // Bytes that are no frame between frames: no duration, but the first frame is read.
    Bytes stray = mpeg_audio({.frames = 20});
    const Bytes more = mpeg_audio({.frames = 20});
    stray.insert(stray.end(), {'j', 'u', 'n', 'k'});
    stray.insert(stray.end(), more.begin(), more.end());
    test::write_file(music / "stray.mp3", stray);
    const auto s = scan(music / "stray.mp3");
    EXPECT_EQ(s[0].duration, std::nullopt);
    EXPECT_EQ(s[0].bitrate, 128u);
    EXPECT_EQ(s[0].sample_rate, 44100u);
}

TEST_F(ScanTest, FileWithoutAudioHasNoDurationOrRate) {
    test::write_file(music / "empty.mp3", "");
    test::write_file(music / "text.mp3", "just some text, no frames at all");
    for (const char* name : {"empty.mp3", "text.mp3"}) {
        const auto r = scan(music / name);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].bitrate, std::nullopt) << name;
        EXPECT_EQ(r[0].sample_rate, std::nullopt) << name;
        EXPECT_FALSE(r[0].is_locked);
    }
    EXPECT_EQ(scan(music / "text.mp3")[0].duration, std::nullopt);
    EXPECT_EQ(scan(music / "empty.mp3")[0].size, 0u);
}

#ifdef _WIN32
TEST_F(ScanTest, NameThatIsNotUtf16IsLeftOut) {
    // A lone surrogate: as U+FFFD it would share its `path` with other such names, and no
    // command could open the file by it.
    touch_mp3(music / "good.mp3");
    const std::wstring lone = L"caf\xD800";
    try {
        touch_mp3(music.path() / (lone + L".MP3"));
    } catch (const std::exception&) {
        GTEST_SKIP() << "this file system refuses such a name";
    }
    // Every path below a folder with such a name has no text either; no other file counts.
    fs::create_directory(music.path() / lone);
    touch_mp3(music.path() / lone / L"one.mp3");
    touch_mp3(music.path() / (lone + L".txt"));
    const auto records = scan(music.path());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].filename, "good.mp3");
    EXPECT_EQ(logs.log(),
              "DEBUG: Command get_mp3_metadata called with path: " + music.path().string() +
                  "\nDEBUG: get_mp3_metadata left out 2 files whose path is not "
                  "valid UTF-8\n");
}

// Links cannot be made from inside Wine: the stage of test.sh that runs these makes a tree with
// real/inside.mp3, a link "link" to real and a link "loop" to the tree itself, and names it in
// BRUMO_TEST_LINKED_TREE.
TEST_F(ScanTest, LinksBelowTheRootAreListedButNotEntered) {
    const char* tree = std::getenv("BRUMO_TEST_LINKED_TREE");
    if (tree == nullptr || *tree == '\0') {
        GTEST_SKIP() << "BRUMO_TEST_LINKED_TREE names no tree with links";
    }
    const auto records = scan(test::u8path(tree));
    ASSERT_EQ(records.size(), 1u) << (records.size() > 1 ? records[1].path : "");
    EXPECT_TRUE(records[0].path.ends_with("/real/inside.mp3")) << records[0].path;
}

TEST_F(ScanTest, MixedSeparatorsAndJapaneseNamesGiveForwardSlashedCanonicalPaths) {
    const fs::path album = music / "音楽/アルバム";
    fs::create_directories(album);
    touch_mp3(album / test::u8path("曲.mp3"));
    const std::string mixed = test::utf8(music.path()) + "/音楽\\アルバム/";
    auto result = get_mp3_metadata(mixed);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->size(), 1u);
    const std::string path = (*result)[0].path;
    EXPECT_EQ(path, real_path(album / test::u8path("曲.mp3")));
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    EXPECT_FALSE(path.starts_with("//")) << path; // a local drive: "C:/..."
    EXPECT_EQ(path.substr(1, 2), ":/") << path;
    EXPECT_EQ((*result)[0].filename, "曲.mp3");
    // The record's path opens as it is.
    EXPECT_TRUE(fs::exists(test::u8path(path)));
}
#else
TEST_F(ScanTest, PathsThatAreNotUtf8AreLeftOutAndCounted) {
    // Two names that would share one text: the Latin-1 byte would become U+FFFD.
    const std::string bad = "a\xff.mp3";
    const std::string good = "a\xEF\xBF\xBD.mp3";
    test::write_file(music / bad, mpeg_audio({.frames = 3}));
    test::write_file(music / good, mpeg_audio({.frames = 5}));
    // Below a folder whose own name is not UTF-8 no path is.
    fs::create_directory(music / "caf\xe9");
    touch_mp3(music / "caf\xe9" / "one.mp3");
    touch_mp3(music / "caf\xe9" / "two.mp3");
    // A link with a plain name is listed under its target's path, which is not UTF-8 either.
    fs::create_symlink(music / bad, music / "alias.mp3");

    const auto records = scan(music.path());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, real_path(music / good));
    EXPECT_EQ(records[0].filename, good);
    EXPECT_EQ(logs.log(),
              "DEBUG: Command get_mp3_metadata called with path: " + music.path().string() +
                  "\nDEBUG: get_mp3_metadata left out 4 files whose path is not "
                  "valid UTF-8\n");

    // Every command that takes the record's path acts on that file alone.
    const Bytes kept = test::read_file(music / bad);
    ASSERT_TRUE(delete_mp3(records[0].path));
    EXPECT_FALSE(fs::exists(music / good));
    EXPECT_EQ(test::read_file(music / bad), kept);

    // Named directly, the lone file is left out as well.
    EXPECT_TRUE(scan(music / bad).empty());
    EXPECT_TRUE(logs.log().ends_with("DEBUG: get_mp3_metadata left out 1 file whose path is not "
                                     "valid UTF-8\n"));
}

// Lowers the limit on open files to the lowest free descriptor (plus `spare`) while it lives, so
// that the process is out of descriptors as a long-running window may be.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(int spare = 0) {
        // UBSan checks the first virtual call on an object of a new type through a pipe, which it
        // cannot open once the limit is down: let it meet the error categories now (the scan
        // meets them only when it fails).
        for (const std::error_code ec : {std::error_code(EMFILE, std::system_category()),
                                         std::make_error_code(std::errc::too_many_files_open)}) {
            EXPECT_TRUE(platform::is_resource_exhaustion(ec));
            EXPECT_FALSE(platform::system_error_text(ec).empty());
        }
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &old_), 0);
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(lowest, 0);
        ::close(lowest);
        rlimit lowered = old_;
        lowered.rlim_cur = static_cast<rlim_t>(lowest + spare);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    rlimit old_{};
};

TEST_F(ScanTest, AProcessOutOfDescriptorsFailsTheScanInsteadOfListingNothing) {
    fs::create_directory(music / "sub");
    for (const char* name : {"a.mp3", "b.mp3", "sub/c.mp3"}) {
        touch_mp3(music / name);
    }
    // With descriptors to spare the folder scans (which also lets UBSan meet the scan's own types
    // while it can still open its pipe).
    ASSERT_EQ(scan(music.path()).size(), 3u);
    {
        const DescriptorLimit limit;
        const auto result = get_mp3_metadata(music.path().string());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  "The directory could not be scanned: Too many open files (os error 24)");
    }

    // The walker stops at the first folder it cannot open for want of a descriptor.
    {
        std::size_t visited = 0;
        const DescriptorLimit limit;
        const auto failure = walk_tree(music.path(), [&](const WalkEntry&) {
            ++visited;
            return true;
        });
        EXPECT_EQ(failure, std::errc::too_many_files_open);
        EXPECT_EQ(visited, 1u); // the root alone
    }

    // A file that cannot be opened for want of a descriptor is not locked: no list at all.
    const auto list = scan_file_list(music.path());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->files.size(), 3u);
    for (unsigned threads : {1u, 4u}) {
        const DescriptorLimit limit;
        const auto records = scan_files(list->files, threads);
        ASSERT_FALSE(records) << threads;
        EXPECT_EQ(records.error(), std::errc::too_many_files_open) << threads;
    }

    // One descriptor to spare is all a scan on one reader needs.
    const DescriptorLimit limit(1);
    const auto tight = scan_file_list(music.path());
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->files, list->files);
    const auto records = scan_files(tight->files, 1);
    ASSERT_TRUE(records);
    for (const auto& r : *records) {
        EXPECT_FALSE(r.is_locked) << r.path;
        EXPECT_EQ(r.bitrate, 128u) << r.path;
    }
}
#endif

TEST_F(ScanTest, RelativeFolderGivesCanonicalPaths) {
    fs::create_directory(music / "sub");
    touch_mp3(music / "sub" / "a.mp3");
    const auto old = fs::current_path();
    fs::current_path(music.path());
    const auto records = scan("./sub/../sub");
    fs::current_path(old);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, real_path(music / "sub" / "a.mp3"));
}

} // namespace
} // namespace brumo::mp3
