/*
 * Converts between a year's text and a 32-bit number, with the arithmetic in 64 bits so that both
 * ends of the range are handled without overflow.
 */
#include "mp3/year.hpp"

#include <charconv>

namespace brumo::mp3 {

std::optional<std::int32_t> parse_year(std::string_view text) {
    // Zeros go before the sign is looked for, so "00-5" gives -5.
    while (!text.empty() && text.front() == '0') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Tested after every digit, so `value` stays far from the 64-bit limit. 2147483648 passes
        // here because it is in range after a minus sign; without one the later test rejects it.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string year_text(std::int32_t year) {
    char digits[16];
    // Widened before negating, because -2147483648 has no positive counterpart in 32 bits.
    const std::int64_t magnitude = year < 0 ? -static_cast<std::int64_t>(year) : year;
    const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
    std::string_view d(digits, static_cast<std::size_t>(r.ptr - digits));
    std::string out;
    if (year < 0) {
        out += '-';
    }
    const std::size_t width = year < 0 ? 3 : 4;
    if (d.size() < width) {
        out.append(width - d.size(), '0');
    }
    out += d;
    return out;
}

} // namespace brumo::mp3
