// SHA-256 (FIPS 180-4), for the content-security-policy hashes of the page's scripts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace brumo::asset_table {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);

// RFC 4648 Base64 with padding.
std::string base64(std::span<const std::uint8_t> data);

} // namespace brumo::asset_table
