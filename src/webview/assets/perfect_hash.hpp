// The table's perfect hash ("hash and displace"): one seeded pass over the key, eight bytes a
// step, finished by an avalanche mix, gives a bucket and two slot parameters; each bucket's
// displacement, found when the table is generated, sends its keys to distinct free slots.
#pragma once

#include "webview/assets/assets.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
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

// Eight bytes, little-endian whatever the machine (the generator may run on another one).
inline std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        word = std::byteswap(word);
    }
    return word;
}

// The last one to seven bytes of the key, little-endian.
inline std::uint64_t load_tail(std::string_view key, std::size_t at) {
    const std::size_t rest = key.size() - at;
    if (key.size() >= 8) {
        // The last eight bytes, shifted so that only the tail is left.
        return load8(key.data() + key.size() - 8) >> (8 * (8 - rest));
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < rest; ++i) {
        word |= std::uint64_t{static_cast<std::uint8_t>(key[at + i])} << (8 * i);
    }
    return word;
}

constexpr std::uint64_t rotl64(std::uint64_t x, int n) {
    return (x << n) | (x >> (64 - n));
}

// Seeded, eight bytes a step (each step a bijection of the state, so equal tails cannot
// merge different heads); the final mix spreads every input bit over all three parts.
inline KeyHash hash_key(std::string_view key, std::uint64_t seed) {
    constexpr std::uint64_t k1 = 0x87c37b91114253d5ULL, k2 = 0x9e3779b97f4a7c15ULL;
    std::uint64_t h = (seed + 1) * k2 ^ (key.size() * 0x100000001b3ULL);
    std::size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        h = rotl64((h ^ load8(key.data() + at)) * k1, 31);
    }
    if (at < key.size()) {
        h = rotl64((h ^ load_tail(key, at)) * k1, 31);
    }
    const std::uint64_t a = mix64(h);
    const std::uint64_t b = a * k2;
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a),
            static_cast<std::uint32_t>(b >> 32)};
}

// Maps a 32-bit hash part onto [0, n) by multiplication (no division).
constexpr std::size_t reduce(std::uint32_t x, std::size_t n) {
    return static_cast<std::size_t>((std::uint64_t{x} * n) >> 32);
}

constexpr std::size_t bucket_of(const KeyHash& h, std::size_t bucket_count) {
    return reduce(h.bucket, bucket_count);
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
