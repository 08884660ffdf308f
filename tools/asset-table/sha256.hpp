// SHA-256 (FIPS 180-4), for the content-security-policy hashes of the page's scripts.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace brumo::asset_table {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);

} // namespace brumo::asset_table
