/*
 * Runs the Python peer script and turns what it prints into JSON values or a fixture list. Both
 * entry points build one shell line from quoted words, run it and check the exit status before
 * they read the output. Failures come back as nullopt, with the reason in `error` when the caller
 * passed a pointer. missing_tools is meant to be asked first, as it checks the programs and
 * modules without running the script.
 */
#include "support/peer_tools.hpp"

#include "support/temp_dir.hpp"

#include <fstream>

namespace brumo::test::peer {

// The shell expands nothing inside single quotes, so paths with spaces or $ arrive as one
// unchanged word. An embedded quote closes the string, is escaped and opens it again.
std::string shell_quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::vector<std::string> missing_tools() {
    std::vector<std::string> missing;
    for (const char* program : {"lame", "ffmpeg", "ffprobe", "sox", "mid3v2", "eyeD3", "id3v2"}) {
        if (!have_program(program)) {
            missing.emplace_back(program);
        }
    }
    // Tries both imports in the very interpreter that later runs the script. One failing import is
    // enough to report the pair as a single entry.
    if (run_command(std::string(python) + " -c 'import mutagen, eyed3' >/dev/null 2>&1") != 0) {
        missing.emplace_back(std::string(python) + " with mutagen and eyed3");
    }
    return missing;
}

std::optional<nlohmann::json> run_tool(const std::filesystem::path& tool_script,
                                       const std::string& subcommand,
                                       const std::vector<std::filesystem::path>& files,
                                       std::string* error) {
    std::string line = std::string(python) + " " + shell_quote(tool_script.string()) + " " +
                       shell_quote(subcommand);
    for (const auto& f : files) {
        line += " " + shell_quote(f.string());
    }
    std::string out;
    // Merging the error stream puts the script's own messages into `error` when it fails. It also
    // means that a successful run must print JSON and nothing else on either stream.
    int status = run_command(line + " 2>&1", &out);
    if (status != 0) {
        if (error != nullptr) {
            *error = "peer_tool.py " + subcommand + " exited with " + std::to_string(status) +
                     ":\n" + out;
        }
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(out);
    } catch (const nlohmann::json::exception& e) {
        if (error != nullptr) {
            *error = "peer_tool.py " + subcommand + " printed no JSON (" + e.what() + "):\n" + out;
        }
        return std::nullopt;
    }
}

std::optional<FixtureSet> load_fixtures(const std::filesystem::path& tool_script,
                                        const std::filesystem::path& cache_root,
                                        std::string* error) {
    std::string out;
    int status = run_command(std::string(python) + " " + shell_quote(tool_script.string()) +
                                 " make-fixtures " + shell_quote(cache_root.string()) + " 2>&1",
                             &out);
    // Trailing line ends have to go first, or the search for the last line below would find an
    // empty one.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    if (status != 0) {
        if (error != nullptr) {
            *error = "making the peer fixtures failed:\n" + out;
        }
        return std::nullopt;
    }
    FixtureSet set;
    // The last line of output names the fixture folder; earlier lines may hold other messages.
    // With a single line rfind returns npos, and npos + 1 wraps to 0, so the whole text is taken.
    set.dir = std::filesystem::path(out.substr(out.rfind('\n') + 1));
    std::ifstream in(set.dir / "manifest.json");
    nlohmann::json manifest;
    try {
        // A manifest that can't be opened ends up here too: parsing the failed stream throws, and
        // the handler below reports it.
        manifest = nlohmann::json::parse(in);
        // at() throws on a missing key and the conversions throw on a wrong type, so one bad entry
        // rejects the whole set instead of leaving a half-filled fixture.
        for (const auto& e : manifest.at("files")) {
            Fixture f;
            f.file = e.at("file");
            f.base = e.at("base");
            f.tagger = e.at("tagger");
            f.version = e.at("version");
            f.header = e.at("header");
            f.title = e.at("title");
            f.artist = e.at("artist");
            f.album = e.at("album");
            // The key must be present even when there is no year; null leaves the optional empty.
            // The cover works the same way, and its two fields are set together.
            if (!e.at("year").is_null()) {
                f.year = e.at("year").get<std::int32_t>();
            }
            if (!e.at("cover").is_null()) {
                f.cover_mime = e.at("cover").at("mime").get<std::string>();
                f.cover_base64 = e.at("cover").at("base64").get<std::string>();
            }
            f.ffprobe_bit_rate = e.at("ffprobe").at("bit_rate");
            f.ffprobe_sample_rate = e.at("ffprobe").at("sample_rate");
            f.ffprobe_duration = e.at("ffprobe").at("duration");
            f.first_frame_bitrate = e.at("first_frame").at("bitrate");
            f.size = e.at("size");
            set.files.push_back(std::move(f));
        }
    } catch (const nlohmann::json::exception& e) {
        if (error != nullptr) {
            *error = "bad manifest in " + set.dir.string() + ": " + e.what();
        }
        return std::nullopt;
    }
    return set;
}

} // namespace brumo::test::peer
