/*
 * Converts tag text between its stored encodings and UTF-8, one code point at a time. Decoding
 * checks UTF-8 as it stands and builds the other forms through append_utf8; encoding reads its
 * input through next_code_point, which also serves as the validity check. UTF-16 needs state
 * across units in both directions: whether a value has just begun, since a byte-order mark belongs
 * there, and, when decoding, a high surrogate waiting for its partner.
 */
#include "mp3/id3v2/text_encoding.hpp"

#include "mp3/id3v2/failures.hpp"

namespace brumo::id3v2::detail {

namespace {

// Uses the shortest form for the value's range: U+00E9 becomes C3 A9. It checks nothing itself;
// its callers pass no surrogates and nothing above U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Next code point of valid UTF-8 at `pos`, advancing it; nullopt when the bytes are not UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Needs pos < s.size(), which the callers' loop conditions ensure; an empty rest would be read
    // out of bounds.
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length;
    char32_t c;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its continuation bytes are read.
    if (s.size() - pos < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum for the length catches overlong forms: C1 BF yields 0x7F, below the 0x80 a
    // two-byte form must reach.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    // The position moves only on success, so after a failure it still marks the start of the bad
    // sequence.
    pos += length;
    return c;
}

// Joins surrogate pairs into one code point and fails on any unpaired half. With honour_bom false,
// FE FF is decoded as an ordinary character and the order stays big-endian.
std::expected<std::string, Error> decode_utf16(std::span<const std::uint8_t> bytes,
                                               bool honour_bom) {
    if (bytes.size() % 2 != 0) {
        if (bytes.back() != 0) {
            return std::unexpected(invalid_utf16());
        }
        bytes = bytes.first(bytes.size() - 1);
    }
    std::string out;
    out.reserve(bytes.size());
    bool little_endian = honour_bom; // UTF-16BE is big-endian; a missing BOM reads little-endian
    bool value_start = true;
    std::optional<char16_t> high;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char16_t unit = little_endian ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                                      : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        // Only the first unit of a value is tested, so U+FEFF further in stays part of the text.
        // The byte order found here also holds for later values that bring no mark of their own.
        if (honour_bom && value_start && !high) {
            value_start = false;
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xFE) {
                little_endian = true;
                continue;
            }
            if (bytes[i] == 0xFE && bytes[i + 1] == 0xFF) {
                little_endian = false;
                continue;
            }
        }
        if (high) {
            if (unit < 0xDC00 || unit > 0xDFFF) {
                return std::unexpected(invalid_utf16());
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(*high) - 0xD800) << 10) +
                                 (unit - 0xDC00));
            high.reset();
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::unexpected(invalid_utf16());
        }
        append_utf8(out, unit);
        if (unit == 0) {
            value_start = true;
        }
    }
    // The string ended between the two halves of a pair.
    if (high) {
        return std::unexpected(invalid_utf16());
    }
    return out;
}

void put_utf16(std::vector<std::uint8_t>& out, char16_t unit, bool little_endian) {
    if (little_endian) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    } else {
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
}

} // namespace

std::size_t terminator_size(Encoding encoding) {
    return encoding == Encoding::Utf16 || encoding == Encoding::Utf16Be ? 2 : 1;
}

std::optional<std::size_t> find_terminator(std::span<const std::uint8_t> bytes, Encoding encoding) {
    if (terminator_size(encoding) == 1) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == 0) {
                return i;
            }
        }
        return std::nullopt;
    }
    // Stepping by whole units keeps zeros of two neighbouring units from matching: 41 00 00 42
    // holds no terminator. The bound also leaves out a lone last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::string latin1_to_utf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        append_utf8(out, b);
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!next_code_point(text, pos)) {
            return false;
        }
    }
    return true;
}

std::expected<std::string, Error> decode_text(std::span<const std::uint8_t> bytes,
                                              Encoding encoding) {
    switch (encoding) {
    case Encoding::Latin1:
        return latin1_to_utf8(bytes);
    case Encoding::Utf8: {
        std::string text(bytes.begin(), bytes.end());
        if (!is_valid_utf8(text)) {
            return std::unexpected(invalid_utf8());
        }
        return text;
    }
    case Encoding::Utf16:
        return decode_utf16(bytes, true);
    case Encoding::Utf16Be:
        return decode_utf16(bytes, false);
    }
    // Reached only when the argument holds a value outside the four enumerators.
    return std::unexpected(unknown_encoding());
}

// On failure the UTF-8 branch leaves `out` untouched, while the others append as they go and may
// leave the part encoded before the bad character.
std::expected<void, Error> encode_text(std::string_view utf8, Encoding encoding,
                                       std::vector<std::uint8_t>& out) {
    if (encoding == Encoding::Utf8) {
        if (!is_valid_utf8(utf8)) {
            return std::unexpected(invalid_input("text is not valid UTF-8"));
        }
        out.insert(out.end(), utf8.begin(), utf8.end());
        return {};
    }
    // Still true after the loop when the text is empty or ends in U+0000, which means that a last,
    // empty value has no mark yet.
    bool value_start = true;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = next_code_point(utf8, pos);
        if (!c) {
            return std::unexpected(invalid_input("text is not valid UTF-8"));
        }
        switch (encoding) {
        case Encoding::Latin1:
            if (*c > 0xFF) {
                return std::unexpected(
                    invalid_input("text cannot be written in ISO-8859-1 encoding"));
            }
            out.push_back(static_cast<std::uint8_t>(*c));
            break;
        case Encoding::Utf16:
        case Encoding::Utf16Be: {
            bool le = encoding == Encoding::Utf16;
            if (le && value_start) {
                put_utf16(out, 0xFEFF, true);
            }
            // The next character after U+0000 opens a new value: "A", U+0000, "B" becomes FF FE 41
            // 00 00 00 FF FE 42 00.
            value_start = *c == 0;
            if (*c >= 0x10000) {
                // The reverse of the decoder's sum: U+1F600 leaves 0xF600, whose upper bits 0x3D
                // and lower ten bits 0x200 give D83D DE00.
                char32_t v = *c - 0x10000;
                put_utf16(out, static_cast<char16_t>(0xD800 + (v >> 10)), le);
                put_utf16(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)), le);
            } else {
                put_utf16(out, static_cast<char16_t>(*c), le);
            }
            break;
        }
        // UTF-8 has already returned above the loop; the case only completes the switch.
        case Encoding::Utf8:
            break;
        }
    }
    // An empty value still carries its BOM, so that every value has one.
    if (encoding == Encoding::Utf16 && value_start) {
        put_utf16(out, 0xFEFF, true);
    }
    return {};
}

} // namespace brumo::id3v2::detail
