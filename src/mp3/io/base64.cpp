#include "mp3/io/base64.hpp"

#include <array>
#include <cstring>

namespace brumo::mp3 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12-bit value as its two characters: one lookup per half of a 3-byte group.
struct Pair {
    char c[2];
};
constexpr std::array<Pair, 4096> make_pairs() {
    std::array<Pair, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = Pair{{alphabet[i >> 6], alphabet[i & 63]}};
    }
    return pairs;
}
constexpr std::array<Pair, 4096> pairs = make_pairs();

inline void put_group(std::uint32_t group, char* out) {
    std::memcpy(out, pairs[group >> 12].c, 2);
    std::memcpy(out + 2, pairs[group & 0xFFF].c, 2);
}

} // namespace

void base64_encode_to(std::span<const std::uint8_t> bytes, char* out) {
    const std::uint8_t* in = bytes.data();
    std::size_t left = bytes.size();
    // Four groups per round: 12 bytes in, 16 characters out.
    while (left >= 12) {
        for (int k = 0; k < 4; ++k) {
            std::uint32_t group = static_cast<std::uint32_t>(in[0]) << 16 |
                                  static_cast<std::uint32_t>(in[1]) << 8 | in[2];
            put_group(group, out);
            in += 3;
            out += 4;
        }
        left -= 12;
    }
    while (left >= 3) {
        std::uint32_t group = static_cast<std::uint32_t>(in[0]) << 16 |
                              static_cast<std::uint32_t>(in[1]) << 8 | in[2];
        put_group(group, out);
        in += 3;
        out += 4;
        left -= 3;
    }
    if (left == 1) {
        out[0] = alphabet[in[0] >> 2];
        out[1] = alphabet[(in[0] & 3) << 4];
        out[2] = '=';
        out[3] = '=';
    } else if (left == 2) {
        out[0] = alphabet[in[0] >> 2];
        out[1] = alphabet[(in[0] & 3) << 4 | in[1] >> 4];
        out[2] = alphabet[(in[1] & 15) << 2];
        out[3] = '=';
    }
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // No zero-filling of a buffer that is overwritten at once. The callback's own size argument
    // is not used: libstdc++ 12 passes the capacity there.
    const std::size_t size = base64_encoded_size(bytes.size());
    out.resize_and_overwrite(size, [&](char* data, std::size_t) {
        base64_encode_to(bytes, data);
        return size;
    });
    return out;
}

} // namespace brumo::mp3
