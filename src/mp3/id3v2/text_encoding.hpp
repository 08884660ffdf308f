#pragma once

// The four text encodings of ID3v2.4 section 4 (ISO-8859-1, UTF-16 with byte-order mark,
// UTF-16BE, UTF-8), to and from the UTF-8 the rest of the program speaks. U+0000 in a text
// separates values; it is decoded and encoded like any other character.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::id3v2::detail {

// Bytes of a terminator: 2 for the UTF-16 forms, 1 otherwise.
std::size_t terminator_size(Encoding encoding);

// Offset of the first terminator in `bytes` (for UTF-16 the first 00 00 at an even offset).
std::optional<std::size_t> find_terminator(std::span<const std::uint8_t> bytes, Encoding encoding);

// Decodes a whole string. UTF-16 with BOM: a BOM may open every value (the start and after each
// U+0000); without one, little-endian. A lone trailing 00 byte of a UTF-16 string is dropped.
std::expected<std::string, Error> decode_text(std::span<const std::uint8_t> bytes,
                                              Encoding encoding);

// Encodes UTF-8 text and appends it, no terminator. UTF-16 with BOM writes a little-endian BOM
// before every value. Fails for text that is not UTF-8 or that ISO-8859-1 cannot hold.
std::expected<void, Error> encode_text(std::string_view utf8, Encoding encoding,
                                       std::vector<std::uint8_t>& out);

bool is_valid_utf8(std::string_view text);

// ISO-8859-1 bytes as UTF-8 (every byte is a character).
std::string latin1_to_utf8(std::span<const std::uint8_t> bytes);

} // namespace brumo::id3v2::detail
