/*
 * Builds byte vectors for small MP3 files and gives the command tests a few helpers for logs,
 * users and the shell. A test usually makes frames with text_frame and picture_frame, packs them
 * with id3v2_tag and joins the result to mpeg_audio through concat. The builders keep no state
 * between calls, so equal arguments give equal bytes, and settings that the tables or encodings
 * don't cover throw std::invalid_argument. LogFolder is the stateful part: it has to be alive
 * while the code under test writes its log.
 */
#include "support/mp3_fixture.hpp"

#include <cstdlib>
#include <stdexcept>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace brumo::test {

namespace {

// ISO/IEC 11172-3, 2.4.2.3: bit-rate index for Layer III, MPEG-1.
std::uint8_t bitrate_index(std::uint32_t kbps) {
    constexpr std::uint32_t table[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                       112, 128, 160, 192, 224, 256, 320};
    // The search starts at 1 because index 0 means free format in the header. A rate of 0
    // therefore throws instead of matching the table's first entry.
    for (std::uint8_t i = 1; i < 15; ++i) {
        if (table[i] == kbps) {
            return i;
        }
    }
    throw std::invalid_argument("no such MPEG-1 Layer III bit rate");
}

std::uint8_t sample_rate_index(std::uint32_t hz) {
    switch (hz) {
    case 44100:
        return 0;
    case 48000:
        return 1;
    case 32000:
        return 2;
    default:
        throw std::invalid_argument("no such MPEG-1 sampling frequency");
    }
}

void put_be32(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Stores seven bits per byte with the top bit clear, so no size byte can look like the 0xFF of an
// MPEG sync. 300 becomes 00 00 02 2C, since 2 * 128 + 44 = 300. Only 28 bits fit; higher bits are
// dropped.
void put_synchsafe(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>((v >> 21) & 0x7F));
    out.push_back(static_cast<std::uint8_t>((v >> 14) & 0x7F));
    out.push_back(static_cast<std::uint8_t>((v >> 7) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(v & 0x7F));
}

// UTF-8 to code points (valid input only).
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte alone decides the sequence length and how many of its bits count. For C3
        // A9, n is 2 and cp starts as 3; the continuation byte adds six bits, giving 3 * 64 + 41 =
        // 233, which is U+00E9.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out += cp;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace

std::uint32_t mpeg_frame_length(const AudioSpec& spec) {
    // Layer III: 144 * bit rate / sampling frequency bytes per frame (no padding slot).
    return 144 * spec.bitrate_kbps * 1000 / spec.sample_rate;
}

Bytes mpeg_audio(const AudioSpec& spec) {
    const std::uint32_t length = mpeg_frame_length(spec);
    // Header: sync, MPEG-1, Layer III, no CRC; bit rate, sampling frequency, no padding;
    // stereo, no emphasis.
    const std::uint8_t header[4] = {
        0xFF, 0xFB,
        static_cast<std::uint8_t>(bitrate_index(spec.bitrate_kbps) << 4 |
                                  sample_rate_index(spec.sample_rate) << 2),
        0x00};
    Bytes out;
    // One frame more than asked for leaves room for the optional Xing frame.
    out.reserve(static_cast<std::size_t>(length) * (spec.frames + 1));
    const auto frame = [&](bool xing_frame) {
        const std::size_t start = out.size();
        out.insert(out.end(), header, header + 4);
        if (xing_frame) {
            // 32 bytes of side information (stereo), then "Xing", flags (frame count present)
            // and the count of the audio frames that follow.
            out.resize(start + 4 + 32, 0);
            for (char c : std::string_view("Xing")) {
                out.push_back(static_cast<std::uint8_t>(c));
            }
            put_be32(out, 1);
            put_be32(out, spec.frames);
            // Zeros fill the rest of the frame, so that the next header starts exactly where the
            // length formula puts it. The Xing fields end at byte 48, and the shortest frame the
            // tables allow is 96 bytes, so this only grows the vector.
            out.resize(start + length, 0);
        } else {
            for (std::uint32_t i = 4; i < length; ++i) {
                // The values run from 0x50 to 0x5F, so a body holds neither a zero nor an 0xFF
                // that a scanner could take for a sync byte.
                out.push_back(static_cast<std::uint8_t>(0x55 ^ (i & 0x0F)));
            }
        }
    };
    if (spec.xing) {
        frame(true);
    }
    for (std::uint32_t f = 0; f < spec.frames; ++f) {
        frame(false);
    }
    // Removes half a frame, rounded down: of 417 bytes, 208 go and 209 stay. Without audio frames
    // nothing is cut, which leaves a lone Xing frame whole.
    if (spec.cut_last_frame && spec.frames > 0) {
        out.resize(out.size() - length / 2);
    }
    return out;
}

TagFrame text_frame(std::string id, std::string_view text, std::uint8_t encoding) {
    // The body starts with the encoding byte, and each branch appends its text after it.
    TagFrame f{std::move(id), {encoding}};
    if (encoding == 3) {
        f.body.insert(f.body.end(), text.begin(), text.end());
    } else if (encoding == 0) {
        for (char32_t cp : decode(text)) {
            // Code points up to U+00FF equal their Latin-1 byte values, so the cast is the whole
            // conversion.
            f.body.push_back(static_cast<std::uint8_t>(cp));
        }
    } else if (encoding == 1) {
        f.body.push_back(0xFF); // little-endian byte-order mark
        f.body.push_back(0xFE);
        for (char32_t cp : decode(text)) {
            f.body.push_back(static_cast<std::uint8_t>(cp & 0xFF));
            f.body.push_back(static_cast<std::uint8_t>(cp >> 8));
        }
    } else {
        throw std::invalid_argument("encoding not supported by the fixture");
    }
    return f;
}

TagFrame picture_frame(std::string_view mime, std::uint8_t picture_type,
                       std::string_view description, const Bytes& data) {
    // The leading 0 declares Latin-1, and that is why a single zero byte is enough to end the
    // description below.
    TagFrame f{"APIC", {0}};
    f.body.insert(f.body.end(), mime.begin(), mime.end());
    f.body.push_back(0);
    f.body.push_back(picture_type);
    f.body.insert(f.body.end(), description.begin(), description.end());
    f.body.push_back(0);
    f.body.insert(f.body.end(), data.begin(), data.end());
    return f;
}

Bytes id3v2_tag(std::uint8_t major, const std::vector<TagFrame>& frames, std::size_t padding) {
    Bytes body;
    for (const auto& f : frames) {
        body.insert(body.end(), f.id.begin(), f.id.end());
        const auto size = static_cast<std::uint32_t>(f.body.size());
        // The two forms differ from 128 bytes up: a 200-byte body is written as 00 00 00 C8 in
        // version 3 but as 00 00 01 48 in version 4.
        if (major == 4) {
            put_synchsafe(body, size);
        } else {
            put_be32(body, size);
        }
        body.push_back(0);
        body.push_back(0);
        body.insert(body.end(), f.body.begin(), f.body.end());
    }
    body.resize(body.size() + padding, 0);
    Bytes out = {'I', 'D', '3', major, 0, 0};
    // The tag size is synchsafe in both versions. It counts the frames and the padding but not the
    // ten header bytes, so it can only be written once the body is complete.
    put_synchsafe(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes unreadable_tag() {
    // The size field says 10 and ten bytes follow the header, so the length is consistent even
    // though the version is not.
    return {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 10, 'T', 'I', 'T', '2', 0, 0, 0, 1, 0, 0};
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// dir_ is declared before temp_, so the folder exists when the override receives its path.
// Destruction runs the other way round, which ends the override before dir_ goes. Swapping the
// members would break both.
LogFolder::LogFolder() : temp_(utf8(dir_.path())) {}

LogFolder::~LogFolder() = default;

std::string LogFolder::log() const {
    const auto file = dir_.path() / "brumo_crash_log.txt";
    if (!std::filesystem::exists(file)) {
        return {};
    }
    const auto bytes = read_file(file);
    return {bytes.begin(), bytes.end()};
}

int run_as_nobody(const std::string& command_line, std::string* output) {
    // Returns before running anything, with `output` left untouched.
    if (!have_program("setpriv")) {
        return -1;
    }
    // The command is appended unquoted, so callers must pass arguments with spaces or special
    // characters through shell_quote first.
    return run_command("setpriv --reuid=nobody --regid=nogroup --clear-groups " + command_line,
                       output);
}

bool running_as_root() {
#ifdef _WIN32
    return false;
#else
    // The effective user id counts here, since it decides what the process may do.
    return ::geteuid() == 0;
#endif
}

std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote can't be escaped inside single quotes, so this closes the string,
            // adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives
            // '', which is still one argument.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

} // namespace brumo::test
