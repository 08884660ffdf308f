#pragma once

// Small MP3 files built in code for the command tests: MPEG-1 Layer III frames (optionally
// behind a Xing/Info frame) and ID3v2.3/2.4 tags with text and picture frames.

#include "support/temp_dir.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::test {

using Bytes = std::vector<std::uint8_t>;

struct AudioSpec {
    std::uint32_t bitrate_kbps = 128;  // an MPEG-1 Layer III rate (32 ... 320)
    std::uint32_t sample_rate = 44100; // 44100, 48000 or 32000
    std::uint32_t frames = 100;        // audio frames (1152 samples each)
    bool xing = false;                 // a first frame carrying a Xing header with the count
    bool cut_last_frame = false;       // the file ends in the middle of its last frame
};

// The audio: frames of the given rate (no padding), bodies filled with a non-zero pattern.
Bytes mpeg_audio(const AudioSpec& spec = {});
// Length in bytes of one frame made with these settings (header included).
std::uint32_t mpeg_frame_length(const AudioSpec& spec);

struct TagFrame {
    std::string id; // four characters
    Bytes body;     // as it stands in the file
};

// A text frame: encoding byte, then the text in that encoding (0 Latin-1, 1 UTF-16 with BOM,
// 3 UTF-8), no terminator. `text` is UTF-8 (Latin-1 and UTF-16 are converted for ASCII and
// the Latin-1 range only).
TagFrame text_frame(std::string id, std::string_view text, std::uint8_t encoding = 3);
// An APIC frame with a Latin-1 description.
TagFrame picture_frame(std::string_view mime, std::uint8_t picture_type,
                       std::string_view description, const Bytes& data);

// An ID3v2 tag of major version 3 or 4 with the frames in order and `padding` zero bytes.
Bytes id3v2_tag(std::uint8_t major, const std::vector<TagFrame>& frames, std::size_t padding = 0);

// A tag header that no reader accepts (major version 5).
Bytes unreadable_tag();

Bytes concat(const Bytes& a, const Bytes& b);

// Points the temporary folder, and with it the diagnostics log, at a fresh folder while the
// object lives.
class LogFolder {
  public:
    LogFolder();
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;
    const std::filesystem::path& path() const { return dir_.path(); }
    // What the log holds so far ("" when there is no log file).
    std::string log() const;

  private:
    TempDir dir_;
    TempFolderOverride temp_;
};

// Runs `command_line` as the unprivileged user nobody (root reads every file, so lock tests
// need one); -1 when setpriv is missing.
int run_as_nobody(const std::string& command_line, std::string* output);

// True when this process runs as root, which alone may run a program as another user.
bool running_as_root();

// A text quoted for the shell ('...').
std::string shell_quote(std::string_view text);

} // namespace brumo::test

// For a test that runs a program as nobody: skips it unless this process is root, then requires
// setpriv (BRUMO_SKIP_UNLESS: a missing one fails under ./test.sh).
#define BRUMO_REQUIRE_RUN_AS_NOBODY()                                                              \
    do {                                                                                           \
        if (!::brumo::test::running_as_root()) {                                                   \
            GTEST_SKIP() << "only root can run a program as nobody";                               \
        }                                                                                          \
        BRUMO_REQUIRE_PROGRAM("setpriv");                                                          \
    } while (false)
