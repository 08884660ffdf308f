/*
 * Checks UTF-8 one sequence at a time: the lead byte fixes the length and the range of the second
 * byte, then the following bytes are tested in turn. Validation and lossy conversion both walk a
 * string by the length this check returns; the lossy one passes ill-formed bytes by the count it
 * reports. Decoding tests nothing itself, so its length must come from the check.
 */
#include "mp3/utf8.hpp"

#include <cstdint>

namespace brumo::mp3 {

// `bytes` must not be empty, since the lead byte is read before any size test. `*bad` is written
// only on failure.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t* bad) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) {
            lo = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            hi = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) {
            // A second byte below 0x90 would encode a value under U+10000, which fits in three
            // bytes.
            lo = 0x90;
        } else if (lead == 0xF4) {
            hi = 0x8F; // nothing above U+10FFFF
        }
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        const bool ok = i < bytes.size() &&
                        (i == 1 ? (at(i) >= lo && at(i) <= hi) : (at(i) >= 0x80 && at(i) <= 0xBF));
        // The failing byte is not counted: E2 82 41 stops at i = 2, so two bytes are bad and 41 is
        // read next as a lead byte.
        if (!ok) {
            *bad = i;
            return 0;
        }
    }
    return need + 1;
}

char32_t utf8_decode_sequence(std::string_view s, std::size_t n) {
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
    };
    switch (n) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence_length(bytes.substr(i), &bad);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence_length(bytes.substr(i), &bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // `bad` is at least 1 here, so the loop always advances.
            i += bad;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace brumo::mp3
