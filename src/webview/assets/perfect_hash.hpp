// The table's perfect hash ("hash and displace"): one seeded 64-bit FNV-1a pass over the key,
// finished by two avalanche mixes, gives a bucket and two slot parameters; each bucket's
// displacement, found when the table is generated, sends its keys to distinct free slots.
#pragma once

#include "webview/assets/assets.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brumo::assets::phf {

struct KeyHash {
    std::uint32_t bucket;
    std::uint32_t first;
    std::uint32_t second;
};

// The murmur3 64-bit finaliser: every input bit affects every output bit.
constexpr std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

constexpr KeyHash hash_key(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed + 0x9e3779b97f4a7c15ULL);
    for (char c : key) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ULL;
    }
    const std::uint64_t a = mix64(h ^ key.size());
    const std::uint64_t b = mix64(a + 0x9e3779b97f4a7c15ULL);
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a),
            static_cast<std::uint32_t>(b)};
}

constexpr std::size_t slot_of(const KeyHash& h, Displacement d, std::size_t slot_count) {
    return static_cast<std::size_t>(
        (std::uint64_t{h.first} + std::uint64_t{d.first} * h.second + d.second) % slot_count);
}

// The bucket count used for n keys (about four keys per bucket).
constexpr std::size_t bucket_count(std::size_t key_count) {
    return key_count == 0 ? 0 : (key_count + 3) / 4;
}

struct Layout {
    std::uint64_t seed = 0;
    std::vector<Displacement> displacements; // one per bucket
    std::vector<std::size_t> slot_of_key;    // slot of keys[i]
};

// A minimal perfect hash for distinct keys (as many slots as keys); nothing when the keys are
// not distinct.
std::optional<Layout> build(std::span<const std::string_view> keys);

} // namespace brumo::assets::phf
