#pragma once

// Base64 as in RFC 4648, section 4: the standard alphabet, padded with "=", no line breaks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace brumo::mp3 {

// Characters that the encoding of `bytes` input bytes takes: 4 for every 3, rounded up.
constexpr std::size_t base64_encoded_size(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// Writes exactly base64_encoded_size(bytes.size()) characters to `out` (no terminator), so a
// caller can encode straight into a larger buffer of its own.
void base64_encode_to(std::span<const std::uint8_t> bytes, char* out);

std::string base64_encode(std::span<const std::uint8_t> bytes);

} // namespace brumo::mp3
