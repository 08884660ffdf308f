// The scan's byte source: what it hands out equals the file, a walk reads each byte once, and
// one source serves file after file.

#include "mp3/scan_source.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <random>

namespace brumo::mp3 {
namespace {

// Repeatable test bytes: the standard fixes the output of mt19937 for a given seed, and each draw
// keeps its low 8 bits. Different seeds give the files different contents, so bytes left over from
// another file would show.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> out(n);
    std::mt19937 rng(seed);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

TEST(ScanSource, ViewsAndReadsMatchTheFileAnywhere) {
    test::TempDir dir;
    // Three full windows and a part of a fourth, so that requests can cross window edges and run
    // past a last window that is not full.
    const auto bytes = pattern(3 * ScanSource::window_capacity + 12345, 1);
    test::write_file(dir / "f", bytes);
    ScanSource source;
    ASSERT_TRUE(source.open(dir / "f"));
    ASSERT_EQ(source.size(), bytes.size());
    struct Case {
        std::uint64_t offset;
        std::size_t length;
    };
    const std::uint64_t n = bytes.size();
    // Covers the end of the file from both sides, an empty request, one that straddles the first
    // window edge, and requests longer than a window.
    const Case cases[] = {{0, 10},
                          {0, 200000},
                          {n - 5, 100},
                          {n, 10},
                          {n + 7, 10},
                          {1000, 0},
                          {70000, 4},
                          {ScanSource::window_capacity - 2, 8},
                          {5, 3 * ScanSource::window_capacity},
                          {0, n + 100}};
    for (const auto& c : cases) {
        // At offset n - 5 a request for 100 bytes yields min(100, 5) = 5. Offsets at or past the
        // end are sorted out first, because n - offset is unsigned and would wrap for n + 7.
        const auto expected_length =
            c.offset >= n
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(c.length, n - c.offset));
        auto v = source.view(c.offset, c.length);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->size(), expected_length) << c.offset << "+" << c.length;
        EXPECT_TRUE(std::equal(v->begin(), v->end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(c.offset, n))));
        std::vector<std::uint8_t> out(c.length);
        // Reads through the same source right after the view, so the two calls must not disturb
        // each other.
        auto r = source.read_at(c.offset, out);
        ASSERT_TRUE(r);
        ASSERT_EQ(*r, expected_length);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*r),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(c.offset, n))));
    }
}

TEST(ScanSource, AWalkInOverlappingViewsReadsEveryByteOnce) {
    test::TempDir dir;
    const auto bytes = pattern(5 * ScanSource::window_capacity + 777, 2);
    test::write_file(dir / "f", bytes);
    ScanSource source;
    ASSERT_TRUE(source.open(dir / "f"));
    // Like the frame walkers: views of 256 KiB, each starting a little before the last ended.
    std::uint64_t pos = 0;
    while (pos < bytes.size()) {
        auto v = source.view(pos, 256 * 1024);
        ASSERT_TRUE(v);
        ASSERT_FALSE(v->empty());
        EXPECT_EQ((*v)[0], bytes[pos]);
        // A full view of 262144 bytes moves the walk on by 262044. The last 100 bytes or fewer are
        // taken whole; otherwise the position would stop moving and the loop would never end.
        pos += v->size() > 100 ? v->size() - 100 : v->size();
    }
    // Reading the 100 overlapping bytes again for each view would push the count above the file
    // size.
    EXPECT_EQ(source.bytes_read(), bytes.size());
}

TEST(ScanSource, ServesOneFileAfterAnotherAndFailsOnAMissingOne) {
    test::TempDir dir;
    const auto a = pattern(100000, 3), b = pattern(50, 4);
    test::write_file(dir / "a", a);
    test::write_file(dir / "b", b);
    ScanSource source;
    ASSERT_TRUE(source.open(dir / "a"));
    ASSERT_TRUE(source.view(90000, 10));
    ASSERT_TRUE(source.open(dir / "b"));
    // Asks for more than the 50 bytes of "b", so anything still buffered from the longer "a" would
    // show up.
    auto v = source.view(0, 1000);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::vector<std::uint8_t>(v->begin(), v->end()), b);
    EXPECT_FALSE(source.open(dir / "missing"));
    // A failed open also lets go of the previous file: the source acts as an empty one, and a view
    // succeeds with no bytes.
    EXPECT_EQ(source.size(), 0u);
    EXPECT_TRUE(source.view(0, 10)->empty());
}

} // namespace
} // namespace brumo::mp3
