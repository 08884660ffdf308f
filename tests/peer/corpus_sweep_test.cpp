// Every third-party sample goes through the scan, the artwork lookup and a tag update on a
// private copy. Nothing may crash; a tag the reader refuses is reported with the reader's own
// text and the file keeps every byte; a tag that is written leaves everything after the old tag
// region exactly as it was.

#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace fs = std::filesystem;
using brumo::mp3::Mp3Metadata;
using brumo::test::read_file;
using brumo::test::TempDir;

namespace {

// Returns the regular files of both sample folders, sorted because directory iteration has no set
// order and the report should read the same on each run. An empty result makes the sweep skip.
std::vector<fs::path> corpus_files() {
    std::vector<fs::path> out;
    for (const char* sub : {"taglib", "mutagen"}) {
        fs::path dir = fs::path(BRUMO_CORPUS_DIR) / sub;
        std::error_code ec;
        // With an error code passed in, a folder that can't be opened gives an end iterator
        // instead of an exception, so a missing folder just adds no files.
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (e.is_regular_file()) {
                out.push_back(e.path());
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Where the old tag region ends, as the writer replaces it (ID3v2.4 section 3.1 and 3.4):
// header, body of the declared size, a footer when the v2.4 flag says so, then any zero bytes.
std::size_t tag_region_end(const std::vector<std::uint8_t>& b) {
    // No tag at the start means a region of length 0, so the caller then expects the whole old
    // file to be kept.
    if (b.size() < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3') {
        return 0;
    }
    // Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, so the region ends at
    // 267, or at 277 with a footer.
    std::size_t size = (std::size_t{b[6]} << 21) | (std::size_t{b[7]} << 14) |
                       (std::size_t{b[8]} << 7) | std::size_t{b[9]};
    std::size_t end = 10 + size + ((b[3] == 4 && (b[5] & 0x10)) ? 10 : 0);
    while (end < b.size() && b[end] == 0) {
        ++end;
    }
    // A declared size may run past the end of the file. The zero loop then never starts, and this
    // clamp keeps the caller's subtraction from wrapping below zero.
    return std::min(end, b.size());
}

// True for files that begin as FORM, or as RIFF with WAVE at offset 8. They don't start with ID3,
// so tag_region_end gives 0 for them and the caller leaves out its comparison of the tail.
bool starts_as_container(const std::vector<std::uint8_t>& b) {
    auto at = [&](std::size_t i, const char* s) {
        // The length test comes first, so a file shorter than the probed range is a plain mismatch
        // and not a read past the end.
        return b.size() >= i + 4 && std::equal(s, s + 4, b.begin() + static_cast<long>(i));
    };
    return at(0, "FORM") || (at(0, "RIFF") && at(8, "WAVE"));
}

} // namespace

// A failed ASSERT returns from the whole test and leaves the remaining files unswept, while a
// failed EXPECT goes on with the same file.
TEST(CorpusSweep, EveryCorpusFileSurvivesScanArtworkAndUpdate) {
    auto files = corpus_files();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << BRUMO_CORPUS_DIR;
    }
    int refused = 0, written = 0, write_failed = 0;
    for (const auto& original : files) {
        SCOPED_TRACE(original.string());
        TempDir dir;
        // .id3 samples are bare tags; as .mp3 the scan takes them too.
        fs::path copy = dir / (original.stem().string() + ".mp3");
        fs::copy_file(original, copy);
        // The shared corpus is read-only and copy_file keeps the mode bits.
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::add);
        // Taken before the library touches the copy; the size check and the later unchanged-bytes
        // checks all measure against it.
        const auto bytes = read_file(copy);

        // Reading the tag directly gives the reference for what follows: a tag, a NoTag error, or
        // another error that counts as a refusal.
        auto tag = brumo::id3v2::read_tag_from_path(copy);

        auto list = brumo::mp3::get_mp3_metadata(copy.string());
        ASSERT_TRUE(list.has_value()) << list.error();
        ASSERT_EQ(list->size(), 1u);
        const Mp3Metadata& r = list->front();
        EXPECT_FALSE(r.is_locked);
        EXPECT_EQ(r.size, bytes.size());
        if (tag) {
            EXPECT_EQ(r.title, tag->first_text("TIT2"));
            EXPECT_EQ(r.artist, tag->first_text("TPE1"));
        } else {
            // Without a readable tag the scan still succeeds and returns a record, but its text
            // fields and year must all be empty.
            EXPECT_FALSE(r.title || r.artist || r.album || r.year);
        }
        EXPECT_EQ(r.bitrate.has_value(), r.sample_rate.has_value());

        auto art = brumo::mp3::get_mp3_artwork(copy.string());
        // Two layers: the outer result says the lookup worked, the inner optional whether there is
        // a picture.
        ASSERT_TRUE(art.has_value());
        if (!tag) {
            EXPECT_FALSE(art->has_value());
        }

        // Starting from the scanned record passes the album back as it was read; three fields get
        // new values.
        Mp3Metadata m = r;
        m.title = "Sweep";
        m.artist = "Sweep Artist";
        m.year = 2001;
        auto done = brumo::mp3::update_mp3_metadata(copy.string(), m);
        const auto after = read_file(copy);

        // NoTag is left out because a file without a tag may be given a new one. Any other reader
        // error must make the update fail too.
        if (!tag && tag.error().kind != brumo::id3v2::ErrorKind::NoTag) {
            ++refused;
            ASSERT_FALSE(done.has_value()) << "an unreadable tag was overwritten";
            std::cout << "[ note     ] " << original.filename().string()
                      << ": reader refuses the tag: " << done.error() << "\n";
            EXPECT_EQ(done.error(), brumo::id3v2::error_text(tag.error()));
            EXPECT_TRUE(after == bytes) << "file changed although its tag was refused";
            continue;
        }
        // The reader had no objection here, yet the update failed. That is allowed and counted, as
        // long as the file is untouched.
        if (!done) {
            ++write_failed;
            std::cout << "[ note     ] " << original.filename().string()
                      << ": update refused: " << done.error() << "\n";
            EXPECT_TRUE(after == bytes) << "a failed update changed the file";
            continue;
        }
        ++written;
        // Stops before the header bytes below are indexed in a file too short to hold them.
        ASSERT_GE(after.size(), 10u);
        EXPECT_TRUE(after[0] == 'I' && after[1] == 'D' && after[2] == '3' && after[3] == 4);
        if (!starts_as_container(bytes)) {
            // The tails are aligned at the file ends because the new tag may differ in length:
            // 1000 bytes with a region ending at 267 leave 733 to compare.
            std::size_t keep = bytes.size() - tag_region_end(bytes);
            // Must hold before the comparison, or the iterator counted back from the end would
            // fall before the start of the new file.
            ASSERT_GE(after.size(), keep);
            EXPECT_TRUE(std::equal(bytes.end() - static_cast<long>(keep), bytes.end(),
                                   after.end() - static_cast<long>(keep)))
                << "bytes after the tag changed";
        }
        auto again = brumo::mp3::get_mp3_metadata(copy.string());
        ASSERT_TRUE(again.has_value());
        ASSERT_EQ(again->size(), 1u);
        EXPECT_EQ(again->front().title, "Sweep");
        EXPECT_EQ(again->front().artist, "Sweep Artist");
        EXPECT_EQ(again->front().year, 2001);
        // Bitrate and duration must match the scan made before the write, so a tag of another
        // length must not disturb how the audio is found and measured.
        EXPECT_EQ(again->front().bitrate, r.bitrate);
        EXPECT_EQ(again->front().duration, r.duration);
    }
    std::cout << "[ sweep    ] " << files.size() << " files: " << written << " updated, " << refused
              << " refused by the reader, " << write_failed << " refused by the writer\n";
}

TEST(CorpusSweep, ScanningTheCorpusFoldersInPlaceNeverFails) {
    for (const char* sub : {"taglib", "mutagen"}) {
        fs::path dir = fs::path(BRUMO_CORPUS_DIR) / sub;
        // Checked first because the iterator below has no error code and would throw on a missing
        // folder. The first missing folder skips the rest of the test.
        if (!fs::exists(dir)) {
            GTEST_SKIP() << "no corpus at " << BRUMO_CORPUS_DIR;
        }
        auto list = brumo::mp3::get_mp3_metadata(dir.string());
        ASSERT_TRUE(list.has_value()) << list.error();
        std::size_t mp3s = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            // Adds 1 for each entry directly in the folder whose extension is exactly .mp3, in
            // lower case. The scan must return as many records, so a file with a bad tag may not
            // drop out.
            mp3s += e.path().extension() == ".mp3";
        }
        EXPECT_EQ(list->size(), mp3s) << sub;
    }
}
