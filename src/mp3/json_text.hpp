#pragma once

// The JSON texts the native half writes by hand: strings escaped with the short forms of
// RFC 8259, and the reader's refusal messages with their descriptions of JSON values. Every
// "invalid type" / "invalid value" text is built here, for the record reader and the router.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace brumo::mp3 {

// Appends `text` as a JSON string: quotation mark and reverse solidus escaped, b f n r t short
// forms, other characters below U+0020 as \u00XX (lower-case hex), everything else (U+007F,
// "/", non-ASCII) as its UTF-8 bytes. Byte sequences that are not valid UTF-8 become U+FFFD so
// that the answer always parses.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

// "null", "boolean `true`", "integer `-5`", "floating point `2000.0`", "string \"a\\nb\"",
// "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

// Shortest decimal digits that read back as `value`, never with an exponent, ".0" added to a
// whole value: 2e3 -> "2000.0", 0.1 -> "0.1", 1e300 -> "1" + 300 zeros + ".0".
std::string float_display(double value);

// A text between double quotes with quotation marks, reverse solidi and control characters
// escaped (\", \\, \n, \r, \t, \0, \u{1f}).
std::string debug_quoted(std::string_view text);

// "invalid type: <description>, expected <expected>"
std::string invalid_type_message(const nlohmann::json& found, std::string_view expected);
// "invalid value: <description>, expected <expected>"
std::string invalid_value_message(const nlohmann::json& found, std::string_view expected);
// "invalid length <n>, expected <expected>"
std::string invalid_length_message(std::uint64_t length, std::string_view expected);
// "missing field `<key>`"
std::string missing_field_message(std::string_view key);
// "duplicate field `<key>`"
std::string duplicate_field_message(std::string_view key);

} // namespace brumo::mp3
