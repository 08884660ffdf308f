/*
 * Tests two byte sources that share one way of reading: view hands out a span, read_at fills the
 * caller's buffer and returns a count, and both cut a range short at the end of the data instead
 * of failing. SpanSource reads from memory; FileSource reads a file it opens, reopens or is handed
 * already open. File contents are compared with the vector they were written from, and bytes_read
 * shows how much was fetched to serve the requests. Random data comes from fixed seeds, so
 * failures repeat.
 */
#include "mp3/io/byte_source.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace brumo::mp3;
using brumo::test::TempDir;

namespace {

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Gives the result a clipped read should have: the part of the range inside the data, or nothing
// when it starts at or past the end.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t offset,
                                std::size_t length) {
    if (offset >= v.size()) {
        return {};
    }
    // The offset is known to be below the size here, so the subtraction cannot wrap.
    length = std::min(length, v.size() - offset);
    return {v.begin() + static_cast<std::ptrdiff_t>(offset),
            v.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

std::vector<std::uint8_t> to_vector(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

} // namespace

TEST(SpanSource, ViewsWithoutCopyingAndClipsAtTheEnd) {
    std::vector<std::uint8_t> data = {1, 2, 3, 4, 5};
    SpanSource source(data);
    EXPECT_EQ(source.size(), 5u);
    auto middle = source.view(1, 3).value();
    // Equal pointers show that the view lies in the caller's own data and is not a copy.
    EXPECT_EQ(middle.data(), data.data() + 1);
    EXPECT_EQ(middle.size(), 3u);
    EXPECT_EQ(source.view(3, 100).value().size(), 2u);
    EXPECT_TRUE(source.view(5, 1).value().empty());
    // At the largest 64-bit offset, offset plus length wraps round to 9, so the clipping must not
    // rest on that sum alone.
    EXPECT_TRUE(source.view(~std::uint64_t{0}, 10).value().empty());

    std::uint8_t out[4] = {};
    // Three bytes remain from offset 2, so the four-byte buffer is only partly filled and the
    // count tells how much of it is valid.
    EXPECT_EQ(source.read_at(2, out).value(), 3u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(source.read_at(9, out).value(), 0u);
}

class FileSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The extra 1234 bytes make the last block a partial one.
        data_ = random_bytes(5 * FileSource::block_size + 1234, 42);
        brumo::test::write_file(dir_ / "data.bin", data_);
    }
    // Each call gives a new source, so a test that checks bytes_read starts with a fresh count.
    FileSource open() { return FileSource::open(dir_ / "data.bin").value(); }

    TempDir dir_;
    std::vector<std::uint8_t> data_;
};

TEST_F(FileSourceTest, ReadsTheRightBytesAcrossBlockBoundaries) {
    FileSource source = open();
    EXPECT_EQ(source.size(), data_.size());
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Offsets run up to nine bytes past the end, so empty results are tried as well.
        std::uint64_t offset = rng() % (data_.size() + 10);
        // About a third of the lengths range up to three blocks and the rest stay under 100 bytes.
        // Views and reads alternate on one source, so each must cope with whatever the other left
        // buffered.
        std::size_t length = rng() % 3 == 0 ? rng() % (3 * FileSource::block_size) : rng() % 100;
        if (i % 2 == 0) {
            EXPECT_EQ(to_vector(source.view(offset, length).value()), slice(data_, offset, length))
                << offset << "+" << length;
        } else {
            std::vector<std::uint8_t> out(length);
            std::size_t got = source.read_at(offset, out).value();
            out.resize(got);
            EXPECT_EQ(out, slice(data_, offset, length)) << offset << "+" << length;
        }
    }
}

TEST_F(FileSourceTest, SmallReadsCostOneBlock) {
    FileSource source = open();
    std::uint8_t out[10];
    for (std::uint64_t offset = 100; offset < 5000; offset += 10) {
        ASSERT_EQ(source.read_at(offset, out).value(), 10u);
    }
    // The 490 reads lie within the first block, so it is fetched once and the later reads are
    // served from memory.
    EXPECT_EQ(source.bytes_read(), FileSource::block_size);
}

TEST_F(FileSourceTest, WalkingForwardInOverlappingViewsReadsEachByteOnce) {
    FileSource source = open();
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> seen;
    while (offset < source.size()) {
        auto bytes = source.view(offset, 200000).value();
        ASSERT_FALSE(bytes.empty());
        // Use all but a short tail, as a parser does when a frame straddles the end.
        std::size_t used = bytes.size() > 300 ? bytes.size() - 300 : bytes.size();
        seen.insert(seen.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
        // A view of 300 bytes or fewer is used whole. Holding back the tail there too would leave
        // a 300-byte view with no progress, and the loop would not end.
        offset += used;
    }
    EXPECT_EQ(seen, data_);
    // The tails seen twice must come from the buffer, or the total would exceed the file size.
    EXPECT_EQ(source.bytes_read(), data_.size());
}

TEST_F(FileSourceTest, LargeReadsGoStraightToTheCaller) {
    FileSource source = open();
    std::vector<std::uint8_t> out(2 * FileSource::block_size);
    ASSERT_EQ(source.read_at(10, out).value(), out.size());
    EXPECT_EQ(out, slice(data_, 10, out.size()));
    // The read starts at offset 10, off any block boundary, yet costs exactly the bytes asked for:
    // it is not widened to whole blocks.
    EXPECT_EQ(source.bytes_read(), out.size());
}

TEST_F(FileSourceTest, AFileThatShrinksReadsAsEndingEarly) {
    FileSource source = open();
    // The file is cut after opening, so ranges that existed then are gone. The source returns the
    // 1000 bytes left, then an empty view and a zero count, and reports no error.
    fs::resize_file(dir_ / "data.bin", 1000);
    EXPECT_EQ(source.view(0, 5000).value().size(), 1000u);
    EXPECT_TRUE(source.view(3 * FileSource::block_size, 10).value().empty());
    std::uint8_t out[10];
    EXPECT_EQ(source.read_at(4 * FileSource::block_size, out).value(), 0u);
}

TEST(FileSource, OpenFailsForAMissingFile) {
    TempDir dir;
    auto source = FileSource::open(dir / "missing");
    ASSERT_FALSE(source.has_value());
    // The system's error code comes through unchanged, so a caller can tell a missing file from
    // other failures.
    EXPECT_EQ(source.error(), std::error_code(ENOENT, std::system_category()));
}

// One source reused for file after file, as the scan keeps one per reader.

TEST(FileSource, ViewsAndReadsMatchTheFileAnywhere) {
    TempDir dir;
    const auto bytes = random_bytes(3 * FileSource::window_capacity + 12345, 1);
    brumo::test::write_file(dir / "f", bytes);
    FileSource source;
    ASSERT_TRUE(source.reopen(dir / "f"));
    ASSERT_EQ(source.size(), bytes.size());
    struct Case {
        std::uint64_t offset;
        std::size_t length;
    };
    const std::uint64_t n = bytes.size();
    // The ranges include ones that touch or pass the end, an empty one, one that straddles the
    // window capacity (two bytes before it, six after) and two longer than a whole window.
    const Case cases[] = {{0, 10},
                          {0, 200000},
                          {n - 5, 100},
                          {n, 10},
                          {n + 7, 10},
                          {1000, 0},
                          {70000, 4},
                          {FileSource::window_capacity - 2, 8},
                          {5, 3 * FileSource::window_capacity},
                          {0, n + 100}};
    for (const auto& c : cases) {
        // The offset is compared first because n - c.offset would wrap for an offset past the end.
        const auto expected_length =
            c.offset >= n
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(c.length, n - c.offset));
        auto v = source.view(c.offset, c.length);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->size(), expected_length) << c.offset << "+" << c.length;
        // Limiting the offset to n keeps the iterator valid for the case at n + 7, where no bytes
        // are compared.
        EXPECT_TRUE(std::equal(v->begin(), v->end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(c.offset, n))));
        std::vector<std::uint8_t> out(c.length);
        auto r = source.read_at(c.offset, out);
        ASSERT_TRUE(r);
        ASSERT_EQ(*r, expected_length);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*r),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(c.offset, n))));
    }
}

TEST(FileSource, AWalkInOverlappingViewsReadsEveryByteOnce) {
    TempDir dir;
    const auto bytes = random_bytes(5 * FileSource::window_capacity + 777, 2);
    brumo::test::write_file(dir / "f", bytes);
    FileSource source;
    ASSERT_TRUE(source.reopen(dir / "f"));
    // Like the frame walkers: views of 256 KiB, each starting a little before the last ended.
    std::uint64_t pos = 0;
    while (pos < bytes.size()) {
        auto v = source.view(pos, 256 * 1024);
        ASSERT_TRUE(v);
        ASSERT_FALSE(v->empty());
        EXPECT_EQ((*v)[0], bytes[pos]);
        // Stepping back 100 bytes makes the views overlap. A last view of 100 bytes or fewer is
        // used whole so that the walk ends.
        pos += v->size() > 100 ? v->size() - 100 : v->size();
    }
    EXPECT_EQ(source.bytes_read(), bytes.size());
}

TEST(FileSource, ServesOneFileAfterAnotherAndFailsOnAMissingOne) {
    TempDir dir;
    const auto a = random_bytes(100000, 3), b = random_bytes(50, 4);
    brumo::test::write_file(dir / "a", a);
    brumo::test::write_file(dir / "b", b);
    FileSource source;
    ASSERT_TRUE(source.reopen(dir / "a"));
    ASSERT_TRUE(source.view(90000, 10));
    ASSERT_TRUE(source.reopen(dir / "b"));
    // The second file has 50 bytes and the first had 100000, so stale buffer contents or an old
    // size would show up here.
    auto v = source.view(0, 1000);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::vector<std::uint8_t>(v->begin(), v->end()), b);
    EXPECT_FALSE(source.reopen(dir / "missing"));
    // A failed reopen leaves the source empty, not still on the previous file: the size is zero
    // and a view succeeds with no bytes.
    EXPECT_EQ(source.size(), 0u);
    EXPECT_TRUE(source.view(0, 10)->empty());
}

TEST(FileSource, ReadsThroughAFileOpenedElsewhereAndGivesItBack) {
    TempDir dir;
    const auto bytes = random_bytes(3 * FileSource::block_size, 5);
    brumo::test::write_file(dir / "f", bytes);
    auto file = brumo::platform::File::open_read_write(dir / "f").value();
    // Noted before the file is moved into the source, to be compared at the end.
    const auto handle = file.native_handle();
    // The caller supplies the size along with the open file.
    FileSource source(std::move(file), bytes.size());
    EXPECT_EQ(to_vector(source.view(10, 100).value()), slice(bytes, 10, 100));
    std::vector<std::uint8_t> out(2 * FileSource::block_size);
    EXPECT_EQ(source.read_at(FileSource::block_size, out).value(), out.size());
    EXPECT_EQ(out, slice(bytes, FileSource::block_size, out.size()));
    // The same handle shows that the source kept the file it was given and did not open another.
    EXPECT_EQ(source.file().native_handle(), handle);
}
