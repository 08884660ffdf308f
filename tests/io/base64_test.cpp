/*
 * Checks base64_encode against three independent answers: fixed vectors, a slow encoder defined
 * here, and the base64 command. The slow encoder serves for the run over all byte values and for
 * short random inputs, the command for one large input. Random data comes from fixed seeds, so a
 * failure can be repeated.
 */
#include "mp3/io/base64.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <random>

using brumo::mp3::base64_encode;
using brumo::mp3::base64_encoded_size;

using brumo::test::bytes_of;

namespace {

// A plain bit-by-bit encoder to compare the table-driven one against.
std::string reference(std::span<const std::uint8_t> in) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t b : in) {
        bits = bits << 8 | b;
        count += 8;
        // Fewer than six bits remain after this loop; bits already used stay above them and are
        // masked off by 63. For "f" (01100110), 011001 gives index 25, 'Z', and two bits, 10, are
        // left. The step after the loop fills them with zeros to 100000, index 32, 'g', and
        // padding makes "Zg==".
        while (count >= 6) {
            out.push_back(alphabet[(bits >> (count - 6)) & 63]);
            count -= 6;
        }
    }
    if (count > 0) {
        out.push_back(alphabet[(bits << (6 - count)) & 63]);
    }
    while (out.size() % 4 != 0) {
        out.push_back('=');
    }
    return out;
}

} // namespace

TEST(Base64, MatchesTheRfc4648TestVectors) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {"abc", "YWJj"},
                          {"a", "YQ=="}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(bytes_of(c.in)), c.out) << c.in;
        EXPECT_EQ(base64_encoded_size(c.in.size()), c.out.size());
    }
}

TEST(Base64, UsesTheStandardAlphabetForEveryValue) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<std::uint8_t>(i));
    }
    all.insert(all.end(), {0xFB, 0xFF, 0xBF, 0xFE});
    EXPECT_EQ(base64_encode(all), reference(all));
    // These 24 bits split into 62, 63, 62, 63, the two symbols that differ in the URL-safe
    // alphabet.
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, AgreesWithAPlainEncoderForEveryLengthAroundTheUnrolledLoop) {
    std::mt19937 rng(1);
    for (std::size_t n = 0; n < 200; ++n) {
        std::vector<std::uint8_t> data(n);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        ASSERT_EQ(base64_encode(data), reference(data)) << n;
    }
}

TEST(Base64, AgreesWithCoreutilsOnAMegabyte) {
    BRUMO_REQUIRE_PROGRAM("base64");
    brumo::test::TempDir dir;
    std::mt19937 rng(3);
    // One million and one leaves two bytes after the last full group of three, so the output ends
    // in one '='.
    std::vector<std::uint8_t> data(1'000'001);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    brumo::test::write_file(dir / "data", data);
    std::string expected;
    // The option -w0 turns off line wrapping, so the output can be compared directly.
    ASSERT_EQ(brumo::test::run_command("base64 -w0 '" + (dir / "data").string() + "'", &expected),
              0);
    EXPECT_EQ(base64_encode(data), expected);
}
