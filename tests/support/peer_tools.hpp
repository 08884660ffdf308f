#pragma once

// The peer side of the interoperability tests: real MP3 files made by lame and ffmpeg and
// tagged by mid3v2, mutagen, eyeD3 and id3v2 (tests/peer/peer_tool.py builds them), and
// read-backs of our files through those same peers.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brumo::test::peer {

// Debian's interpreter: python3-mutagen and eyed3 are installed for it, not for a pyenv one
// that may come first on PATH.
inline constexpr const char* python = "/usr/bin/python3";

// The programs and Python modules the peer tests need that this machine lacks (empty: all
// there).
std::vector<std::string> missing_tools();

// What one fixture file holds, as the tool that wrote it was asked to write it and as ffprobe
// reports its audio.
struct Fixture {
    std::string file;                 // name inside FixtureSet::dir
    std::string base;                 // lame_cbr, lame_vbr or ffmpeg_nox
    std::string tagger;               // e.g. eyed3_v23_utf16
    std::string version;              // "2.3" or "2.4"
    std::string header;               // VBR header of the first frame: "info", "xing" or "none"
    std::string title, artist, album; // several values joined by U+0000
    std::optional<std::int32_t> year; // TYER as a number, none without a TYER frame
    std::optional<std::string> cover_mime, cover_base64;
    std::uint32_t ffprobe_bit_rate = 0; // bit/s
    std::uint32_t ffprobe_sample_rate = 0;
    double ffprobe_duration = 0;
    // The bit-rate field of the first frame header (for VBR files ffprobe reports the average).
    std::uint32_t first_frame_bitrate = 0;
    std::uint64_t size = 0;
};

struct FixtureSet {
    std::filesystem::path dir; // read-only for tests: copy a file before changing it
    std::vector<Fixture> files;
};

// Builds the fixture set once under `cache_root` (later calls and parallel test processes reuse
// it) and loads its manifest. On failure `error` says why and the result is empty.
std::optional<FixtureSet> load_fixtures(const std::filesystem::path& tool_script,
                                        const std::filesystem::path& cache_root,
                                        std::string* error);

// Runs `peer_tool.py <subcommand> files...` and parses its JSON answer; nullopt with `error`
// filled when the tool fails.
std::optional<nlohmann::json> run_tool(const std::filesystem::path& tool_script,
                                       const std::string& subcommand,
                                       const std::vector<std::filesystem::path>& files,
                                       std::string* error);

// A word for the shell, single-quoted.
std::string shell_quote(const std::string& word);

} // namespace brumo::test::peer
