// Real files from other people's taggers (the corpus): every one reads without harm, the notable
// ones read as their own suites describe them, and every readable tag survives a rewrite.

#include "id3_test_util.hpp"
#include "platform/platform.hpp"
#include "round_trip.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <set>

namespace brumo::test::id3 {
namespace {

namespace fs = std::filesystem;

// Runs the reader and the writer over the sample files below this folder. Three tests walk the
// whole list from corpus_files(): one renders tags in memory and reads them back, two save into a
// copy of the sample in a TempDir, so the corpus itself is not written to. The others pick samples
// by relative name through read_corpus and compare versions, texts, pictures and failure texts
// with fixed values. A new sample dropped into one of the two folders takes part in the walks
// without further changes.
const fs::path corpus = BRUMO_CORPUS_DIR;

// Takes the regular files directly inside the two folders, without going deeper.
// directory_iterator gives no fixed order, so the list is sorted to make runs and their failures
// come in the same order.
std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    for (const char* sub : {"taglib", "mutagen"}) {
        for (const auto& e : fs::directory_iterator(corpus / sub)) {
            if (e.is_regular_file()) {
                files.push_back(e.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::expected<id3v2::Tag, id3v2::Error> read_corpus(const std::string& name,
                                                    const id3v2::ReadOptions& options = {}) {
    return id3v2::read_tag_from_path(corpus / name, options);
}

TEST(Id3v2Corpus, every_file_reads_or_fails_cleanly_and_readable_tags_round_trip) {
    auto files = corpus_files();
    // With an empty or half-filled corpus the loop would check little or nothing and still pass,
    // so the number of files is tested first.
    ASSERT_GT(files.size(), 40u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto tag = id3v2::read_tag_from_path(path);
        // The second read leaves the picture bytes out. It must succeed and fail on the same files
        // as the full read, with the same failure text, and may differ in nothing but the picture
        // data.
        auto lean = id3v2::read_tag_from_path(path, {.picture_data = false});
        ASSERT_EQ(tag.has_value(), lean.has_value());
        if (!tag) {
            EXPECT_EQ(id3v2::error_text(tag.error()), id3v2::error_text(lean.error()));
            continue;
        }
        ASSERT_EQ(tag->frames().size(), lean->frames().size());
        for (std::size_t i = 0; i < tag->frames().size(); ++i) {
            // This is a copy, because its picture data is cleared for the comparison while *tag
            // must keep the data for render_tag below.
            id3v2::Frame full = tag->frames()[i];
            if (auto* p = std::get_if<id3v2::PictureContent>(&full.content)) {
                p->picture.data.clear();
            }
            EXPECT_EQ(full, lean->frames()[i]);
        }
        auto bytes = id3v2::render_tag(*tag);
        ASSERT_TRUE(bytes) << id3v2::error_text(bytes.error());
        auto back = read(*bytes);
        ASSERT_TRUE(back) << id3v2::error_text(back.error());
        // The comparison is with expected_after_round_trip and not with the tag's own frames,
        // since a rewrite may legitimately change a frame's form.
        EXPECT_EQ(back->frames(), expected_after_round_trip(*tag));
    }
}

TEST(Id3v2Corpus, rewriting_a_readable_tag_keeps_everything_after_the_old_tag) {
    // Samples cut short by their suites: the declared tag runs past the end of the file, so the
    // size cannot say where the audio begins, and a save is refused.
    const std::set<std::string> cut_short = {"compressed_id3_frame.mp3",
                                             "compressed_id3_frame_invalid.mp3", "w000.mp3"};
    for (const fs::path& path : corpus_files()) {
        SCOPED_TRACE(path.filename().string());
        auto tag = id3v2::read_tag_from_path(path);
        // A file with no tag goes on with an empty Tag, which tests putting a first tag in front
        // of existing bytes. A file whose tag fails to read in some other way is left out, as
        // there is nothing to edit.
        if (!tag && tag.error().kind != id3v2::ErrorKind::NoTag) {
            continue;
        }
        TempDir dir;
        Bytes original = read_file(path);
        write_file(dir / "a.mp3", original);
        fs::permissions(dir / "a.mp3", fs::perms(0644));
        id3v2::Tag edited = tag ? *tag : id3v2::Tag{};
        // set_text takes out the first TIT2 and appends the new one, so the first_text check at
        // the end of the loop holds for samples with no more than one TIT2.
        edited.set_text("TIT2", "New title");
        auto written = id3v2::write_tag(dir / "a.mp3", edited);
        if (cut_short.contains(path.filename().string())) {
            ASSERT_FALSE(written);
            EXPECT_EQ(id3v2::error_text(written.error()),
                      "Parsing: tag size runs past the end of the file");
            // A refused save must leave the file byte for byte as it was.
            EXPECT_EQ(read_file(dir / "a.mp3"), original);
            continue;
        }
        ASSERT_TRUE(written) << id3v2::error_text(written.error());
        Bytes now = read_file(dir / "a.mp3");
        // The edited tag is rendered a second time here to learn where the new tag ends in the
        // file: the saved file has to begin with exactly these bytes, and what follows them is the
        // tail.
        auto new_tag = id3v2::render_tag(edited);
        ASSERT_TRUE(new_tag);
        ASSERT_GE(now.size(), new_tag->size());
        EXPECT_TRUE(std::equal(new_tag->begin(), new_tag->end(), now.begin()));
        // The rest is the original's tail: whatever followed the old tag and its zero padding.
        Bytes tail(now.begin() + static_cast<std::ptrdiff_t>(new_tag->size()), now.end());
        // Without this check a tail longer than the original would put the iterator below before
        // the start of the buffer.
        ASSERT_LE(tail.size(), original.size());
        // The tail is lined up with the end of the original, so the test need not know how long
        // the old tag and its padding were.
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(),
                               original.end() - static_cast<std::ptrdiff_t>(tail.size())));
        auto back = id3v2::read_tag_from_path(dir / "a.mp3");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->first_text("TIT2"), "New title");
    }
}

// As in a folder that refuses new files: a short title fits most tags' padding and is written
// in place; whatever happens, the file keeps its length and every byte after its tag.
TEST(Id3v2Corpus, rewriting_in_place_keeps_the_length_and_everything_after_the_tag) {
    // The hook is switched off right after the save. The destructor covers a save that leaves by
    // an exception, after which later tests would otherwise still find new files refused.
    struct Reset {
        ~Reset() { platform::testing::refuse_new_files(false); }
    } reset;
    int in_place = 0;
    for (const fs::path& path : corpus_files()) {
        SCOPED_TRACE(path.filename().string());
        auto tag = id3v2::read_tag_from_path(path);
        if (!tag) {
            continue;
        }
        TempDir dir;
        Bytes original = read_file(path);
        write_file(dir / "a.mp3", original);
        fs::permissions(dir / "a.mp3", fs::perms(0644));
        // A one-letter title makes it likely that the new tag fits in the old one's space. Where
        // it does not, the save has to fail and leave the file unchanged, which the branch below
        // checks.
        tag->set_text("TIT2", "x");
        platform::testing::refuse_new_files(true);
        auto written = id3v2::write_tag(dir / "a.mp3", *tag);
        platform::testing::refuse_new_files(false);
        Bytes now = read_file(dir / "a.mp3");
        if (!written) {
            EXPECT_EQ(now, original) << id3v2::error_text(written.error());
            continue;
        }
        ++in_place;
        ASSERT_EQ(now.size(), original.size());
        // The rewritten tag must stand at the very start of the file and have major version 4,
        // whichever version the sample had.
        ASSERT_TRUE(now.size() >= 10 && now[0] == 'I' && now[3] == 4);
        // The size is synchsafe, seven bits to a byte, and leaves out the 10-byte header. Bytes 00
        // 00 02 01 give 2 * 128 + 1 = 257, so that tag would end at offset 267.
        const std::size_t end = 10 + ((std::size_t{now[6]} << 21) | (std::size_t{now[7]} << 14) |
                                      (std::size_t{now[8]} << 7) | now[9]);
        ASSERT_LE(end, now.size());
        // As the length is unchanged, the bytes after the tag must stand at the same offsets in
        // both files.
        EXPECT_TRUE(std::equal(now.begin() + static_cast<std::ptrdiff_t>(end), now.end(),
                               original.begin() + static_cast<std::ptrdiff_t>(end)));
        // The strict read used here also refuses bytes that are neither frames nor padding, so
        // leftovers of the old tag inside the new region would fail the test.
        auto back = id3v2::read_tag_from_path(dir / "a.mp3", {.whole_region = true});
        ASSERT_TRUE(back) << id3v2::error_text(back.error());
        EXPECT_EQ(back->first_text("TIT2"), "x");
    }
    // Refused saves skip the checks above. This floor keeps the test from passing when nearly all
    // saves are refused.
    EXPECT_GT(in_place, 20);
}

TEST(Id3v2Corpus, notable_files_read_as_their_suites_describe_them) {
    struct Expect {
        const char* file;
        int version;
        const char* id;
        std::string text;
    };
    // Frames of version 2.2 samples are asked for by their four-letter ids, such as TYER. The
    // expected texts are UTF-8: the escapes in the bad-TYER row spell U+00FE U+00FF, the
    // characters that the bytes FE FF stand for in Latin-1.
    const Expect expectations[] = {
        {"taglib/unsynch.id3", 3, "TIT2", "My babe just cares for me"},
        {"mutagen/id3v23_unsynch.id3", 3, "TPE1", "Nina Simone"},
        {"taglib/unsynch24.id3", 4, "TIT2", "Hi"},
        {"taglib/005411.id3", 4, "TIT2", "Sunshine Superman"},
        {"taglib/005411.id3", 4, "TPE1", "Donovan"},
        {"taglib/extended-header.mp3", 4, "TIT2", "Druids"},
        {"mutagen/id3v24_extended_header.id3", 4, "TIT2", "One Second of Silence"},
        {"mutagen/issue_21.id3", 4, "TIT2", "Punk To Funk"},
        {"taglib/itunes10.mp3", 2, "TIT2", "iTunes10MP3"},
        {"taglib/itunes10.mp3", 2, "TSOA", "Sort Album"},
        {"mutagen/id3v22-test.mp3", 2, "TPE1", "Anais Mitchell"},
        {"mutagen/id3v22-test.mp3", 2, "TYER", "2004"},
        {"taglib/duplicate_id3v2.mp3", 3, "TIT2", "TitleXXXX"},
        {"taglib/compressed_id3_frame.mp3", 4, "TPE1", "Moby"},
        {"taglib/compressed_id3_frame_invalid.mp3", 3, "TPE1", "Moby"},
        {"mutagen/silence-44-s.mp3", 3, "TALB", "Quod Libet Test Data"},
        {"mutagen/bad-TYER-frame.mp3", 3, "TYER", "\xC3\xBE\xC3\xBF"},
        {"mutagen/bad-POPM-frame.mp3", 4, "TIT2", "Emit and exude"},
        {"taglib/ape-id3v2.mp3", 4, "TIT2", "Title"},
    };
    for (const Expect& e : expectations) {
        auto tag = read_corpus(e.file);
        ASSERT_TRUE(tag) << e.file << ": " << id3v2::error_text(tag.error());
        EXPECT_EQ(tag->version(), e.version) << e.file;
        // first_text gives an optional, so an absent frame differs from the expected text and
        // fails like a wrong one.
        EXPECT_EQ(tag->first_text(e.id), e.text) << e.file << " " << e.id;
    }
}

TEST(Id3v2Corpus, pictures_come_out_whole_from_plain_v22_and_compressed_frames) {
    struct Expect {
        const char* file;
        const char* mime;
        std::size_t size;
        Bytes magic;
    };
    // The MIME type is the one the reader reports: image/jpg in the first row is not turned into
    // image/jpeg. The size and the leading bytes together show that the picture starts at the
    // right place and is not cut short.
    const Expect expectations[] = {
        {"taglib/005411.id3", "image/jpg", 36061, {0xFF, 0xD8, 0xFF}},
        {"taglib/itunes10.mp3", "image/png", 2315, {0x89, 'P', 'N', 'G'}},
        {"taglib/compressed_id3_frame.mp3", "image/bmp", 86414, {'B', 'M'}},
        // Its frame announces a decompressed size of 155 bytes; the stream holds the picture.
        {"taglib/compressed_id3_frame_invalid.mp3", "image/bmp", 86414, {'B', 'M'}},
    };
    for (const Expect& e : expectations) {
        auto tag = read_corpus(e.file);
        ASSERT_TRUE(tag) << e.file;
        const id3v2::Picture* p = tag->first_picture();
        ASSERT_NE(p, nullptr) << e.file;
        EXPECT_EQ(p->mime_type, e.mime) << e.file;
        EXPECT_EQ(p->data.size(), e.size) << e.file;
        EXPECT_TRUE(std::equal(e.magic.begin(), e.magic.end(), p->data.begin())) << e.file;
    }
}

TEST(Id3v2Corpus, files_without_a_tag_at_their_start_have_no_tag_and_broken_ones_say_why) {
    // These files hold bytes of various kinds, or none, but no tag that begins at offset 0. The
    // reader does not search further into a file, so a tag at the end does not count.
    for (const char* file : {"taglib/garbage.mp3", "taglib/xing.mp3", "mutagen/no-tags.mp3",
                             "mutagen/emptyfile.mp3", "mutagen/audacious-trailing-id32-id31.mp3"}) {
        auto tag = read_corpus(file);
        ASSERT_FALSE(tag) << file;
        EXPECT_EQ(id3v2::error_text(tag.error()), "NoTag") << file;
    }
    // A TENC frame whose flags announce a data-length indicator that its one byte cannot hold.
    auto broken = read_corpus("taglib/broken-tenc.id3");
    ASSERT_FALSE(broken);
    EXPECT_EQ(id3v2::error_text(broken.error()), "Parsing: Insufficient data to decode bytes");
    // Found by a fuzzer: absurd flags and sizes; refused without a large allocation.
    auto alloc = read_corpus("taglib/excessive_alloc.mp3");
    ASSERT_FALSE(alloc);
    EXPECT_EQ(id3v2::error_text(alloc.error()), "StringDecoding: data is not valid utf-8");
}

TEST(Id3v2Corpus, chapter_frames_keep_their_embedded_frames) {
    auto tag = read_corpus("taglib/toc_many_children.mp3");
    ASSERT_TRUE(tag);
    std::size_t chapters = 0;
    for (const auto& f : tag->frames()) {
        // The comparison gives 0 or 1, so the sum is the number of CHAP frames. It shows that
        // chapters do not replace each other the way two equal text frames do.
        chapters += f.id == "CHAP";
    }
    EXPECT_EQ(chapters, 129u);
    EXPECT_EQ(tag->frames().front().id, "CTOC");
}

} // namespace
} // namespace brumo::test::id3
