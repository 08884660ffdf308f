/*
 * Adds or drops the scheme's zero bytes in one pass into a new vector; removing restores exactly
 * what applying was given.
 */
#include "mp3/id3v2/unsynchronisation.hpp"

namespace brumo::id3v2::detail {

std::vector<std::uint8_t> remove_unsynchronisation(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) {
            // Skips a single zero, so FF 00 00 becomes FF 00 and the data's own zero survives.
            ++i;
        }
    }
    return out;
}

std::vector<std::uint8_t> apply_unsynchronisation(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        // A final FF gets a zero too, because bytes placed after it could complete a sync.
        if (bytes[i] == 0xFF &&
            (i + 1 == bytes.size() || bytes[i + 1] == 0x00 || (bytes[i + 1] & 0xE0) == 0xE0)) {
            out.push_back(0x00);
        }
    }
    return out;
}

} // namespace brumo::id3v2::detail
