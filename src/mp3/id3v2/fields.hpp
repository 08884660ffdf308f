#pragma once

// The field codecs that frame layouts are made of, each written once: integers (plain and
// synchsafe, ID3v2.4 section 6.2), the text-encoding byte, fixed ISO-8859-1 fields, terminated
// strings and the text that runs to the end of a frame (ID3v2.4 section 4).

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::id3v2::detail {

using Bytes = std::span<const std::uint8_t>;

inline std::uint32_t be_uint(Bytes b) {
    std::uint32_t v = 0;
    for (std::uint8_t x : b) {
        v = (v << 8) | x;
    }
    return v;
}
// Seven bits per byte, most significant first.
inline std::uint32_t synchsafe_uint(Bytes b) {
    std::uint32_t v = 0;
    for (std::uint8_t x : b) {
        v = (v << 7) | (x & 0x7F);
    }
    return v;
}
inline bool is_synchsafe(Bytes b) {
    for (std::uint8_t x : b) {
        if (x & 0x80) {
            return false;
        }
    }
    return true;
}
inline void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}
// `v` must be below 2^28.
inline void put_synchsafe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 21; shift >= 0; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0x7F));
    }
}
inline constexpr std::uint32_t max_synchsafe32 = (1u << 28) - 1;

// How a text that runs to the end of its frame ends: versions 2.2 and 2.3 stop at the first
// NUL; version 2.4 may hold several NUL-separated values and drops trailing NULs.
enum class TextEnd { FirstNul, TrimTrailingNuls };

inline TextEnd text_end_for(std::uint8_t major_version) {
    return major_version >= 4 ? TextEnd::TrimTrailingNuls : TextEnd::FirstNul;
}

// Reads fields one after another from a frame body. Every failure is the frame's failure.
class FieldReader {
  public:
    explicit FieldReader(Bytes body) : body_(body) {}

    std::expected<std::uint8_t, Error> byte();
    // The text-encoding byte: $00 to $03.
    std::expected<Encoding, Error> encoding();
    std::expected<Bytes, Error> bytes(std::size_t count);
    // `count` ISO-8859-1 characters (a language code, a version 2.2 image format).
    std::expected<std::string, Error> latin1_fixed(std::size_t count);
    // A string ended by the encoding's terminator, which is consumed.
    std::expected<std::string, Error> terminated(Encoding encoding);
    // The rest of the body as text.
    std::expected<std::string, Error> text_to_end(Encoding encoding, TextEnd end);
    Bytes rest();

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return body_.size() - pos_; }

  private:
    Bytes body_;
    std::size_t pos_ = 0;
};

// Appends fields to a frame body.
class FieldWriter {
  public:
    explicit FieldWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void byte(std::uint8_t b) { out_.push_back(b); }
    void encoding(Encoding e) { out_.push_back(static_cast<std::uint8_t>(e)); }
    void bytes(Bytes b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // Exactly `count` ISO-8859-1 characters.
    std::expected<void, Error> latin1_fixed(std::string_view utf8, std::size_t count,
                                            std::string_view what);
    // The text followed by the encoding's terminator.
    std::expected<void, Error> terminated(std::string_view utf8, Encoding encoding);
    // The text without terminator (the end of the frame ends it).
    std::expected<void, Error> text(std::string_view utf8, Encoding encoding);

  private:
    std::vector<std::uint8_t>& out_;
};

} // namespace brumo::id3v2::detail
