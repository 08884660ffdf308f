/*
 * Turns text, numbers and parsed JSON values into pieces of JSON output and refusal messages,
 * appending to or returning plain strings. The JSON string writer copies stretches of unchanged
 * bytes in one go and stops just for bytes that need an escape or a UTF-8 check. The message
 * builders rest on one function that describes a value by its kind, which in turn uses the float
 * and quoted-text helpers for the part between the marks. Nothing is shared between calls except
 * constant tables, so the functions can be called in any order.
 */
#include "mp3/json_text.hpp"

#include "mp3/utf8.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brumo::mp3 {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// True for bytes that a JSON string cannot carry as they are, and for the first byte of a
// multi-byte sequence, which is checked before it is copied.
constexpr std::array<bool, 256> json_special = [] {
    // DEL (0x7F) and the solidus stay false, since JSON allows both unescaped.
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) {
        t[c] = true;
    }
    t['"'] = true;
    t['\\'] = true;
    for (int c = 0x80; c < 0x100; ++c) {
        t[c] = true;
    }
    return t;
}();

// True when any of the eight bytes at `p` is below 0x20, a quotation mark, a reverse solidus or
// at least 0x80 (word-at-a-time tests for a zero or a small byte; no false negatives).
bool has_special_byte(const char* p) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const auto has_zero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    // A byte below 0x20 borrows when 0x20 is taken off, which sets its high bit: 0x1F gives 0xFF,
    // while 0x20 gives 0x00. Masking with ~w leaves out bytes that had the high bit from the
    // start; w & highs catches those. A borrow can spill into the next byte only from a byte that
    // matches, so the yes-or-no answer stays exact, though the position of a mark would not be.
    const std::uint64_t below_space = (w - 0x20 * ones) & ~w & highs;
    return ((w & highs) | below_space | has_zero(w ^ ('"' * ones)) | has_zero(w ^ ('\\' * ones))) !=
           0;
}

// The longest 64-bit value takes 20 characters (-9223372036854775808), so the buffer cannot run
// out and the error code need not be looked at. to_chars writes no terminator, hence the append by
// range.
template <typename Int> void append_integer(std::string& out, Int value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

} // namespace

void append_json_string(std::string& out, std::string_view text) {
    // Enough for text without escapes plus the two quotation marks; escapes and replacements may
    // make the string grow again.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t run = 0; // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight plain bytes at a time (an audio file's Base64 text is all plain).
        while (i + 8 <= text.size() && !has_special_byte(text.data() + i)) {
            i += 8;
        }
        if (i >= text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // Reached inside a block that the word test flagged, or in the last seven bytes or fewer.
        // After each plain byte the word test is tried again from the new position.
        if (!json_special[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            std::size_t bad = 0;
            // A result of 0 means an invalid sequence, with the number of bytes to skip in `bad`.
            // The loop counts on that number being at least 1, or it would not advance.
            const std::size_t n = utf8_sequence_length(text.substr(i), &bad);
            if (n != 0) {
                // A valid sequence just joins the pending run and is copied with it later.
                i += n;
                continue;
            }
            // The run must be written before the replacement character to keep the order; moving
            // `run` past the bad bytes then drops them.
            out.append(text.substr(run, i - run));
            out += "\xEF\xBF\xBD";
            i += bad;
            run = i;
            continue;
        }
        out.append(text.substr(run, i - run));
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0xF];
            break;
        }
        ++i;
        run = i;
    }
    // When the text ended on an escape, `run` equals the size and this appends nothing.
    out.append(text.substr(run));
    out += '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

std::string float_display(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The shortest round-trip digits come in scientific form ("d.ddde+XX"); they are then laid
    // out without an exponent, zeros filling up to the decimal point (1e300 is "1" and 300
    // zeros, not the exact binary value's digits).
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    // The 'e' is always found, because NaN and the infinities have returned already.
    const auto e = sci.find('e');
    std::string out;
    std::string digits;
    for (const char c : sci.substr(0, e)) {
        if (c == '-') {
            out += '-';
        } else if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus sign, so the plus in "e+03" is stepped over
    // and the minus in "e-03" is kept.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    // The decimal point stands after digit number `point` (may be <= 0 or beyond the digits).
    const int point = exponent + 1;
    const int count = static_cast<int>(digits.size());
    // 0.0015 is "1.5e-03": digits "15", point -2, so two zeros follow "0.". 2000 is "2e+03": point
    // 4 with one digit, so three zeros and ".0" follow. 1234.5 has point 4 with five digits and is
    // split after the fourth. Zero is "0e+00", point 1, and gives "0.0".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

std::string debug_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence_length(text.substr(i), &bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
            continue;
        }
        const char32_t cp = utf8_decode_sequence(text.substr(i), n);
        switch (cp) {
        case U'\0':
            out += "\\0";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        default:
            // Control characters (C0, DEL and C1) as \u{hex}.
            if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
                out += "\\u{";
                char buf[8];
                const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(cp), 16);
                out.append(buf, r.ptr);
                out += '}';
            } else {
                // The source bytes are copied as they stand, so the code point need not be encoded
                // again.
                out.append(text.substr(i, n));
            }
            break;
        }
        i += n;
    }
    out += '"';
    return out;
}

std::string describe_json_value(const nlohmann::json& value) {
    using value_t = nlohmann::json::value_t;
    std::string out;
    switch (value.type()) {
    case value_t::null:
    case value_t::discarded:
        return "null";
    case value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case value_t::number_integer:
        out = "integer `";
        append_integer(out, value.get<std::int64_t>());
        out += '`';
        return out;
    // Kept apart from the signed case because values above 9223372036854775807 fit only the
    // unsigned type.
    case value_t::number_unsigned:
        out = "integer `";
        append_integer(out, value.get<std::uint64_t>());
        out += '`';
        return out;
    case value_t::number_float:
        // The ".0" on whole values keeps a float recognisable: 5.0 reads `5.0`, the integer 5
        // reads `5`.
        return "floating point `" + float_display(value.get<double>()) + "`";
    case value_t::string:
        return "string " + debug_quoted(value.get_ref<const std::string&>());
    // Containers are named by kind alone, so a message does not grow with their contents.
    case value_t::array:
        return "sequence";
    case value_t::object:
        return "map";
    case value_t::binary:
        return "byte array";
    }
    return "null";
}

std::string invalid_type_message(const nlohmann::json& found, std::string_view expected) {
    std::string out = "invalid type: ";
    out += describe_json_value(found);
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_value_message(const nlohmann::json& found, std::string_view expected) {
    std::string out = "invalid value: ";
    out += describe_json_value(found);
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_length_message(std::uint64_t length, std::string_view expected) {
    std::string out = "invalid length ";
    append_integer(out, length);
    out += ", expected ";
    out += expected;
    return out;
}

// The key is put in as it is, without escaping, unlike string values in the other messages.
std::string missing_field_message(std::string_view key) {
    std::string out = "missing field `";
    out += key;
    out += '`';
    return out;
}

std::string duplicate_field_message(std::string_view key) {
    std::string out = "duplicate field `";
    out += key;
    out += '`';
    return out;
}

} // namespace brumo::mp3
