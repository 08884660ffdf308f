#pragma once

// The year as the tag carries it in TYER.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brumo::mp3 {

// Leading "0" characters removed, the rest read as a signed 32-bit decimal integer (optional
// "+" or "-", then digits only). "2004" -> 2004, "0042" -> 42, "-5" -> -5; "0000", "",
// "2004-05-01" and anything out of range -> none.
std::optional<std::int32_t> parse_year(std::string_view text);

// At least four characters, zero-padded after the sign: 5 -> "0005", -5 -> "-005",
// 12345 -> "12345".
std::string year_text(std::int32_t year);

} // namespace brumo::mp3
