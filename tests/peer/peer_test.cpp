// Brumo against real peers: files made by lame and ffmpeg and tagged by mid3v2, mutagen, eyeD3
// and id3v2 must scan as those tools wrote them and as ffprobe measures them; files we change
// must read back in mutagen, eyeD3 and id3v2 with our values, keep every other frame and decode
// to the very same samples.

#include "mp3/commands.hpp"
#include "support/peer_tools.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using brumo::mp3::Mp3Metadata;
using brumo::test::TempDir;
using namespace brumo::test::peer;

namespace {

const fs::path tool_script = fs::path(BRUMO_SOURCE_DIR) / "tests/peer/peer_tool.py";

// Built once per build tree and shared by the test processes that CTest runs in parallel.
const FixtureSet* fixtures(std::string* why) {
    static std::string error;
    static const std::optional<FixtureSet> set = [] {
        auto missing = missing_tools();
        if (!missing.empty()) {
            error = "missing peer tools:";
            for (const auto& m : missing) {
                error += " " + m;
            }
            return std::optional<FixtureSet>();
        }
        return load_fixtures(tool_script, fs::path(BRUMO_BINARY_DIR) / "peer-fixtures", &error);
    }();
    *why = error;
    return set ? &*set : nullptr;
}

// Skips when the peers are not installed; fails when they are there but the set-up broke.
#define REQUIRE_FIXTURES(var)                                                                      \
    std::string why_;                                                                              \
    const FixtureSet* var = fixtures(&why_);                                                       \
    if (var == nullptr) {                                                                          \
        BRUMO_SKIP_UNLESS(why_.rfind("missing peer tools", 0) != 0, why_);                         \
        FAIL() << why_;                                                                            \
    }

// A private copy of every fixture file, for tests that change files.
std::vector<fs::path> copy_all(const FixtureSet& set, const TempDir& dir) {
    std::vector<fs::path> out;
    for (const auto& f : set.files) {
        fs::copy_file(set.dir / "files" / f.file, dir / f.file);
        fs::permissions(dir / f.file, fs::perms::owner_write, fs::perm_options::add);
        out.push_back(dir / f.file);
    }
    return out;
}

std::map<std::string, Mp3Metadata> scan_by_name(const fs::path& dir) {
    auto list = brumo::mp3::get_mp3_metadata(dir.string());
    EXPECT_TRUE(list.has_value()) << (list ? "" : list.error());
    std::map<std::string, Mp3Metadata> by_name;
    if (list) {
        for (auto& r : *list) {
            by_name[r.filename] = r;
        }
    }
    return by_name;
}

nlohmann::json peer(const std::string& subcommand, const std::vector<fs::path>& files) {
    std::string error;
    auto j = run_tool(tool_script, subcommand, files, &error);
    EXPECT_TRUE(j.has_value()) << error;
    return j ? *j : nlohmann::json::object();
}

std::string visible(std::string s) {
    for (std::size_t i = 0; (i = s.find('\0', i)) != std::string::npos;) {
        s.replace(i, 1, "\\0");
    }
    return s;
}

// The frames of a mutagen listing other than the given ids, in file order, as key and digest.
std::vector<std::string> other_frames(const nlohmann::json& inspected,
                                      const std::set<std::string>& except) {
    std::vector<std::string> out;
    for (const auto& f : inspected.at("frames")) {
        if (!except.contains(f.at("id").get<std::string>())) {
            out.push_back(f.at("key").get<std::string>() + " " + f.at("digest").get<std::string>() +
                          " " + f.at("repr").get<std::string>());
        }
    }
    return out;
}

nlohmann::json texts(const std::vector<std::string>& values) {
    return nlohmann::json(values);
}

} // namespace

TEST(PeerScan, GivesTheTextsAndYearEachTaggerWrote) {
    REQUIRE_FIXTURES(set);
    auto records = scan_by_name(set->dir / "files");
    ASSERT_EQ(records.size(), set->files.size());
    for (const auto& f : set->files) {
        SCOPED_TRACE(f.file);
        ASSERT_TRUE(records.contains(f.file));
        const Mp3Metadata& r = records[f.file];
        EXPECT_EQ(visible(r.title.value_or("<null>")), visible(f.title));
        EXPECT_EQ(visible(r.artist.value_or("<null>")), visible(f.artist));
        EXPECT_EQ(visible(r.album.value_or("<null>")), visible(f.album));
        EXPECT_EQ(r.year, f.year);
        EXPECT_EQ(r.size, f.size);
        EXPECT_FALSE(r.is_locked);
        EXPECT_EQ(r.path, fs::canonical(set->dir / "files" / f.file).string());
    }
}

// ffprobe's stream bit rate is the header's for CBR files (with an Info header or none); for a
// VBR file it is the Xing average, while the record holds the first frame's header field (the
// Xing frame itself), so there the header field read by the fixture tool is the reference.
// Sampling frequency is exact; duration within a second of ffprobe's (whole seconds are kept).
TEST(PeerScan, GivesBitrateSampleRateAndDurationAsFfprobeMeasuresThem) {
    REQUIRE_FIXTURES(set);
    auto records = scan_by_name(set->dir / "files");
    for (const auto& f : set->files) {
        SCOPED_TRACE(f.file);
        ASSERT_TRUE(records.contains(f.file));
        const Mp3Metadata& r = records[f.file];
        ASSERT_TRUE(r.bitrate.has_value());
        ASSERT_TRUE(r.sample_rate.has_value());
        if (f.header == "xing") {
            EXPECT_EQ(*r.bitrate, f.first_frame_bitrate);
        } else {
            EXPECT_EQ(*r.bitrate * 1000, f.ffprobe_bit_rate);
        }
        EXPECT_EQ(*r.sample_rate, f.ffprobe_sample_rate);
        ASSERT_TRUE(r.duration.has_value());
        EXPECT_LE(std::fabs(static_cast<double>(*r.duration) - f.ffprobe_duration), 1.0)
            << "ffprobe says " << f.ffprobe_duration << " s";
    }
}

TEST(PeerScan, ArtworkIsTheCoverTheTaggerEmbedded) {
    REQUIRE_FIXTURES(set);
    for (const auto& f : set->files) {
        SCOPED_TRACE(f.file);
        auto art = brumo::mp3::get_mp3_artwork((set->dir / "files" / f.file).string());
        ASSERT_TRUE(art.has_value());
        if (f.cover_base64) {
            ASSERT_TRUE(art->has_value());
            EXPECT_EQ(**art, "data:" + *f.cover_mime + ";base64," + *f.cover_base64);
        } else {
            EXPECT_FALSE(art->has_value());
        }
    }
}

TEST(PeerScan, ReadAudioFileIsTheWholeFileInBase64) {
    REQUIRE_FIXTURES(set);
    const auto& f = set->files.front();
    fs::path path = set->dir / "files" / f.file;
    auto b64 = brumo::mp3::read_audio_file(path.string());
    ASSERT_TRUE(b64.has_value()) << b64.error();
    std::string expected;
    ASSERT_EQ(brumo::test::run_command("base64 -w0 " + shell_quote(path.string()), &expected), 0);
    EXPECT_EQ(*b64, expected);
}

TEST(PeerUpdate, MutagenReadsTheNewFramesEveryOtherFrameStaysAndTheAudioIsTheSame) {
    REQUIRE_FIXTURES(set);
    TempDir dir;
    auto paths = copy_all(*set, dir);
    nlohmann::json before = peer("inspect", paths);

    for (const auto& p : paths) {
        Mp3Metadata m;
        m.path = "/somewhere/else.mp3"; // ignored: the argument names the file
        m.title = "新しい題名 — New";
        m.artist = std::string("Primera\0Segundo", 15);
        m.album = "Ålbum/2";
        m.year = 2024;
        auto done = brumo::mp3::update_mp3_metadata(p.string(), m);
        ASSERT_TRUE(done.has_value()) << p << ": " << done.error();
    }

    nlohmann::json after = peer("inspect", paths);
    const std::set<std::string> edited = {"TIT2", "TPE1", "TALB", "TYER"};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.filename().string());
        const auto& b = before.at(p.string());
        const auto& a = after.at(p.string());
        EXPECT_EQ(a.at("version"), "2.4");
        EXPECT_EQ(a.at("TIT2"), texts({"新しい題名 — New"}));
        EXPECT_EQ(a.at("TPE1"), texts({"Primera", "Segundo"}));
        EXPECT_EQ(a.at("TALB"), texts({"Ålbum/2"}));
        EXPECT_EQ(a.at("TYER"), texts({"2024"}));
        EXPECT_EQ(other_frames(a, edited), other_frames(b, edited));
        EXPECT_EQ(a.at("pcm_sha256"), b.at("pcm_sha256"));
    }

    auto records = scan_by_name(dir.path());
    for (const auto& p : paths) {
        const Mp3Metadata& r = records[p.filename().string()];
        EXPECT_EQ(r.title, "新しい題名 — New") << p;
        EXPECT_EQ(r.year, 2024) << p;
    }
}

namespace {

// Copies of every fixture after one update with the same values; the texts as the peers must
// read them back.
struct Updated {
    TempDir dir;
    std::vector<fs::path> paths;
};

const char* const updated_title = "Tïtle ümlaut 日本";

std::unique_ptr<Updated> update_all(const FixtureSet& set) {
    auto u = std::make_unique<Updated>();
    u->paths = copy_all(set, u->dir);
    for (const auto& p : u->paths) {
        Mp3Metadata m;
        m.title = updated_title;
        m.artist = "Single Artist";
        m.album = "Album Ω";
        m.year = 1999;
        auto done = brumo::mp3::update_mp3_metadata(p.string(), m);
        EXPECT_TRUE(done.has_value()) << p << ": " << (done ? "" : done.error());
    }
    return u;
}

} // namespace

TEST(PeerUpdate, EyeD3ReadsTheValuesWeWrote) {
    REQUIRE_FIXTURES(set);
    auto u = update_all(*set);
    nlohmann::json read = peer("peers-read", u->paths);
    for (std::size_t i = 0; i < u->paths.size(); ++i) {
        SCOPED_TRACE(u->paths[i].filename().string());
        const auto& e = read.at(u->paths[i].string()).at("eyed3");
        ASSERT_FALSE(e.is_null()) << "eyeD3 found no tag";
        EXPECT_EQ(e.at("version"), "2.4");
        EXPECT_EQ(e.at("title"), updated_title);
        EXPECT_EQ(e.at("artist"), "Single Artist");
        EXPECT_EQ(e.at("album"), "Album Ω");
        EXPECT_EQ(e.at("year"), "1999");
        EXPECT_EQ(e.at("images").get<int>(), set->files[i].cover_base64 ? 1 : 0);
    }
}

// Our writer always writes ID3v2.4. The id3v2 tool (id3lib) may know no v2.4 at all: that is
// first checked on a v2.4 tag that mutagen wrote.
TEST(PeerUpdate, Id3v2ToolReadsTheValuesWeWrote) {
    REQUIRE_FIXTURES(set);
    const Fixture* v24 = nullptr;
    for (const auto& f : set->files) {
        if (f.tagger == "mid3v2_v24") {
            v24 = &f;
        }
    }
    ASSERT_NE(v24, nullptr);
    nlohmann::json reference = peer("peers-read", {set->dir / "files" / v24->file});
    if (reference.begin()->at("id3v2").is_null()) {
        GTEST_SKIP() << "this id3v2 tool reads no ID3v2.4 tag, not even one mutagen wrote";
    }
    auto u = update_all(*set);
    nlohmann::json read = peer("peers-read", u->paths);
    for (const auto& p : u->paths) {
        SCOPED_TRACE(p.filename().string());
        const auto& e = read.at(p.string()).at("id3v2");
        ASSERT_FALSE(e.is_null()) << "id3v2 found no tag";
        EXPECT_EQ(e.at("title"), updated_title);
        EXPECT_EQ(e.at("artist"), "Single Artist");
        EXPECT_EQ(e.at("year"), "1999");
    }
}

TEST(PeerOrganize, MovesTheFileWritesArtistAndTitleAndKeepsEverythingElse) {
    REQUIRE_FIXTURES(set);
    TempDir dir;
    std::vector<fs::path> paths, moved;
    for (std::size_t i = 0; i < set->files.size(); ++i) {
        std::string n = std::to_string(i);
        fs::path p = dir / ("Peer Artist " + n + " - 曲 " + n + ".mp3");
        fs::copy_file(set->dir / "files" / set->files[i].file, p);
        paths.push_back(p);
        moved.push_back(dir / ("Peer Artist " + n) / ("曲 " + n + ".mp3"));
    }
    nlohmann::json before = peer("inspect", paths);
    for (const auto& p : paths) {
        auto done = brumo::mp3::organize_mp3(p.string(), "artist_dash_song");
        ASSERT_TRUE(done.has_value()) << p << ": " << done.error();
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_FALSE(fs::exists(paths[i])) << paths[i];
        ASSERT_TRUE(fs::exists(moved[i])) << moved[i];
    }
    nlohmann::json after = peer("inspect", moved);
    const std::set<std::string> edited = {"TIT2", "TPE1"};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(set->files[i].file);
        const auto& b = before.at(paths[i].string());
        const auto& a = after.at(moved[i].string());
        std::string n = std::to_string(i);
        EXPECT_EQ(a.at("version"), "2.4");
        EXPECT_EQ(a.at("TPE1"), texts({"Peer Artist " + n}));
        EXPECT_EQ(a.at("TIT2"), texts({"曲 " + n}));
        // TALB and TYER are among the frames that must not change.
        EXPECT_EQ(other_frames(a, edited), other_frames(b, edited));
        EXPECT_EQ(a.at("pcm_sha256"), b.at("pcm_sha256"));
    }
}

namespace {

const Fixture* fixture_tagged_by(const FixtureSet& set, const std::string& base,
                                 const std::string& tagger) {
    for (const auto& f : set.files) {
        if (f.base == base && f.tagger == tagger) {
            return &f;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> file_bytes(const fs::path& p) {
    return brumo::test::read_file(p);
}

} // namespace

// Files tagged by every peer whose tag size field says something else: every save either keeps
// every audio sample (ffmpeg decodes the very same PCM as from the untouched file) or is refused
// and leaves the file byte for byte.
TEST(PeerUpdate, AMisdeclaredTagSizeNeverCostsAudio) {
    REQUIRE_FIXTURES(set);
    TempDir dir;
    std::vector<fs::path> originals, saved;
    std::vector<std::size_t> original_of; // per saved file, its index in originals
    int tried = 0, refused = 0;
    for (const auto& f : set->files) {
        SCOPED_TRACE(f.file);
        const fs::path original = dir / f.file;
        fs::copy_file(set->dir / "files" / f.file, original);
        fs::permissions(original, fs::perms::owner_write, fs::perm_options::add);
        originals.push_back(original);
        const auto bytes = file_bytes(original);
        ASSERT_TRUE(bytes.size() > 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3');
        const std::int64_t real =
            (std::int64_t{bytes[6]} << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
        const auto file_size = static_cast<std::int64_t>(bytes.size());
        // Far too large, the whole file, and a sweep from well inside the frames to well into
        // the audio, past the padding whichever tagger wrote it.
        std::vector<std::int64_t> sizes = {0x0FFFFFFF, file_size, file_size - 10};
        for (std::int64_t d = -1; d <= 10; ++d) {
            sizes.push_back(real + d);
        }
        for (std::int64_t d = -3001; d <= 3000; d += 211) {
            sizes.push_back(real + d);
        }
        for (std::int64_t declared : sizes) {
            if (declared < 0 || declared > 0x0FFFFFFF) {
                continue;
            }
            SCOPED_TRACE(declared);
            ++tried;
            auto mutated = bytes;
            for (int i = 0; i < 4; ++i) {
                mutated[6 + i] = static_cast<std::uint8_t>((declared >> (21 - 7 * i)) & 0x7F);
            }
            const fs::path p = dir / (std::to_string(originals.size()) + "-size-" +
                                      std::to_string(declared) + ".mp3");
            brumo::test::write_file(p, mutated);
            Mp3Metadata m;
            m.title = "Changed";
            auto done = brumo::mp3::update_mp3_metadata(p.string(), m);
            if (!done) {
                ++refused;
                EXPECT_EQ(done.error().rfind("Parsing: ", 0), 0u) << done.error();
                EXPECT_TRUE(file_bytes(p) == mutated) << "a refused save changed the file";
            } else {
                saved.push_back(p);
                original_of.push_back(originals.size() - 1);
            }
        }
    }
    std::cout << "[ sizes    ] " << tried << " size fields in " << originals.size()
              << " files: " << saved.size() << " saved, " << refused << " refused\n";
    EXPECT_GT(refused, 0);
    ASSERT_FALSE(saved.empty());
    std::vector<fs::path> inspected = saved;
    inspected.insert(inspected.end(), originals.begin(), originals.end());
    nlohmann::json read = peer("inspect", inspected);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].filename().string());
        EXPECT_EQ(read.at(saved[i].string()).at("pcm_sha256"),
                  read.at(originals[original_of[i]].string()).at("pcm_sha256"));
        EXPECT_EQ(read.at(saved[i].string()).at("TIT2"), texts({"Changed"}));
    }
}

// The same file with one frame id in lower case: the scan reads the frames before it, and a save
// that would drop it and everything after it (the comment, the cover) is refused.
TEST(PeerUpdate, AFrameTheReaderStoppedAtIsNeverDropped) {
    REQUIRE_FIXTURES(set);
    const Fixture* f = fixture_tagged_by(*set, "lame_cbr", "mid3v2_v24");
    ASSERT_NE(f, nullptr);
    TempDir dir;
    const fs::path p = dir / "lower.mp3";
    auto bytes = file_bytes(set->dir / "files" / f->file);
    const std::string txxx = "TXXX";
    auto at = std::search(bytes.begin(), bytes.end(), txxx.begin(), txxx.end());
    ASSERT_NE(at, bytes.end());
    std::copy_n("txxx", 4, at);
    brumo::test::write_file(p, bytes);
    auto records = scan_by_name(dir.path());
    EXPECT_EQ(visible(records["lower.mp3"].title.value_or("<null>")), visible(f->title));
    Mp3Metadata m;
    m.title = "Changed";
    auto done = brumo::mp3::update_mp3_metadata(p.string(), m);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), "Parsing: tag holds bytes that are neither frames nor padding");
    EXPECT_TRUE(file_bytes(p) == bytes);
}
