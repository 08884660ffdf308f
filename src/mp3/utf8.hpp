#pragma once

// UTF-8 checks shared by the record writer and the path texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace brumo::mp3 {

// Length of the well-formed UTF-8 sequence at the start of `bytes` (1 to 4), or 0 when it is
// not one; `*bad` is then the length of the maximal ill-formed prefix (at least 1) that one
// U+FFFD replaces, as Unicode's "substitution of maximal subparts" prescribes.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t* bad);

// The code point of the well-formed sequence of `n` bytes (as utf8_sequence_length gave it) at
// the start of `bytes`.
char32_t utf8_decode_sequence(std::string_view bytes, std::size_t n);

bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed part replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

} // namespace brumo::mp3
