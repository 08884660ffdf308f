#pragma once

// MPEG audio frames (ISO/IEC 11172-3 for MPEG-1, ISO/IEC 13818-3 for MPEG-2 and the MPEG-2.5
// extension): the four-byte frame header, the Xing/Info header that encoders put into the first
// frame, the duration of a file and its first frame. Everything works on a ByteSource.

#include "mp3/io/byte_source.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace brumo::mpeg {

enum class Version : std::uint8_t { Mpeg1, Mpeg2, Mpeg25 };
enum class Layer : std::uint8_t { I = 1, II = 2, III = 3 };
enum class ChannelMode : std::uint8_t { Stereo, JointStereo, DualChannel, Mono };

// A decoded frame header. Only headers that describe a frame of known length are represented:
// reserved fields, bit-rate index 15 and free format are refused by the parser.
struct FrameHeader {
    Version version = Version::Mpeg1;
    Layer layer = Layer::III;
    bool crc_protected = false; // a 16-bit CRC follows the header
    std::uint32_t bitrate_kbps = 0;
    std::uint32_t sample_rate = 0; // Hz
    bool padding = false;
    ChannelMode channel_mode = ChannelMode::Stereo;
    std::uint32_t samples_per_frame = 0; // 384, 1152 or 576
    std::uint32_t frame_length = 0;      // bytes, header included
    std::uint8_t bitrate_index = 0;
    std::uint8_t sample_rate_index = 0;

    // Bytes of Layer III side information after the header (and CRC); 0 for layers I and II.
    std::uint32_t side_info_size() const;
    // Offset of a Xing/Info header from the start of the frame (Layer III only).
    std::uint32_t xing_offset() const;
};

enum class HeaderError : std::uint8_t {
    NoSync,             // the first 11 bits are not all set
    ReservedVersion,    // version bits 01
    ReservedLayer,      // layer bits 00
    BadBitrate,         // bit-rate index 15
    FreeFormat,         // bit-rate index 0: the frame length is not in the header
    ReservedSampleRate, // sampling-frequency index 3
};

// The 32-bit header as it stands in the file (big-endian).
std::expected<FrameHeader, HeaderError> decode_frame_header(std::uint32_t bits);
// The first four bytes of `bytes` as a frame header; nullopt when fewer than four or not valid.
std::optional<FrameHeader> parse_frame_header(std::span<const std::uint8_t> four_bytes);

// The "Xing" (VBR) or "Info" (CBR) header written by LAME and others after the side
// information of the first frame.
struct XingHeader {
    bool is_info = false;                // "Info" rather than "Xing"
    std::optional<std::uint32_t> frames; // present when flag bit 0 is set
    std::optional<std::uint32_t> bytes;  // present when flag bit 1 is set
};
// `frame` starts at the frame header; nullopt when the frame carries no Xing/Info header or
// the header is cut off before its flags (and before the frame count when it announces one).
std::optional<XingHeader> parse_xing(std::span<const std::uint8_t> frame,
                                     const FrameHeader& header);

// Bytes that a tag takes at the start of `bytes` when one begins there: an ID3v2 tag (header,
// body, footer), an ID3v1 tag ("TAG", 128 bytes) or an APE tag starting with its "APETAGEX"
// header (or a lone APE footer). 0 when none begins there. `bytes` needs at most 32 bytes.
std::uint64_t tag_length_at(std::span<const std::uint8_t> bytes);

struct FirstFrame {
    std::uint32_t bitrate_kbps = 0;
    std::uint32_t sample_rate = 0;
    std::uint64_t offset = 0; // where the header starts in the file
    FrameHeader header;
    // Where the frame ends, the file ends, a tag begins or a header of the same version, layer
    // and sampling frequency follows. False only for the stand-in taken when no header of the
    // file is confirmed so.
    bool confirmed = false;
};

// The frame-header reader: walks from the start, stepping over ID3v2, ID3v1 and APE tags, and
// moves on one byte at a time until a valid frame header starts that is confirmed (see
// FirstFrame::confirmed): a sync pattern in junk is seldom followed by a second header. Reads
// no further than the header after it; when no header is confirmed, reads the whole file and
// gives the first valid one. Fails on a read error or when no valid header exists.
std::expected<FirstFrame, std::string> read_first_frame(mp3::ByteSource& source);

struct Duration {
    double seconds = 0;
    std::uint64_t frames = 0;          // frames counted, or the Xing/Info frame count
    bool from_xing = false;            // taken from a Xing/Info frame count
    bool last_frame_cut_short = false; // the last frame was cut short and is not counted
};

// The duration calculator: the sum of samples per frame over sampling frequency for every
// frame, or the Xing/Info frame count (when not 0) times samples per frame over sampling
// frequency as soon as a frame carries one. Zero bytes and tags are skipped wherever a frame
// header is expected. Fails on other bytes there, on reserved or free-format headers and on read
// errors. A last frame cut short (the file ends inside it, or the tags at the end of the file
// begin inside it) is not counted: the whole frames before it give the duration. A tag that
// runs past the end of the file ends the walk there.
std::expected<Duration, std::string> measure_duration(mp3::ByteSource& source);
// measure_duration's seconds (the caller drops the fraction).
std::expected<double, std::string> compute_duration(mp3::ByteSource& source);

// Both of the above from one walk where that gives the same results, so that the start of the
// file is read once: what measure_duration and read_first_frame would each return.
struct AudioInfo {
    std::expected<Duration, std::string> duration;
    std::expected<FirstFrame, std::string> first_frame;
};
AudioInfo read_audio_info(mp3::ByteSource& source);

} // namespace brumo::mpeg
