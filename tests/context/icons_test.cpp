// The flame in every form the build derives from icons/flame.svg.
#include "lib/context.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brumo {
namespace {

namespace fs = std::filesystem;

// Checks the flame pictures at three levels: the raw RGBA buffer from default_window_icon(), the
// bytes of the .ico, .icns and PNG files in BRUMO_ICON_DIR, and the Linux and Windows desktop
// files, which are handed to external tools. The container tests walk the headers by hand and pass
// each embedded image to png_size. PNG and ICNS numbers are read big-endian with be32, ICO numbers
// little-endian with le32. Both readers index without a range check, so a caller first makes sure
// that four bytes stand at the offset.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
// The bytes 66 00 00 00 give 102, which is the earliest place an image can have in an .ico with a
// 6-byte header and six 16-byte entries.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 1]} << 8 | b[at];
}

// Width and height from a PNG's IHDR, or 0 by 0 when the bytes are no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> magic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the 8 of the signature, the chunk's 4-byte length, its 4-byte type, the
    // width and the height. The length test has to come first, because std::equal and the slice at
    // 12 to 16 read from png without looking at its end.
    if (png.size() < 24 || !std::equal(magic.begin(), magic.end(), png.begin()) ||
        std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
        return {0, 0};
    }
    return {be32(png, 16), be32(png, 20)};
}

TEST(WindowIcon, IsA32By32OrangeRedFlameOnTransparency) {
    const Icon icon = default_window_icon();
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    // 32 x 32 pixels of 4 bytes make 4096. The three checks are ASSERTs because the subspans below
    // rely on these sizes.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Rows follow each other without gaps, so pixel(10, 22) starts at byte (22 * 32 + 10) * 4 =
    // 2856. Index 3 of the result is the alpha.
    const auto pixel = [&](std::size_t x, std::size_t y) {
        return icon.rgba.subspan((y * 32 + x) * 4, 4);
    };
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        const auto p = pixel(x, y);
        EXPECT_EQ(p[3], 0) << "corner " << x << "," << y << " is transparent";
    }
    // Pixels with an alpha from 1 to 127 pass through all three branches: they are neither counted
    // nor checked for colour. The two counts can therefore add up to less than 1024.
    std::size_t opaque = 0, transparent = 0;
    for (std::size_t i = 0; i < 1024; ++i) {
        const auto p = icon.rgba.subspan(i * 4, 4);
        if (p[3] == 255) {
            ++opaque;
            EXPECT_EQ(p[0], 0xFF);
            EXPECT_EQ(p[1], 0x45);
            EXPECT_EQ(p[2], 0x00);
        } else if (p[3] == 0) {
            ++transparent;
        } else if (p[3] >= 128) {
            // Anti-aliased edge: the same colour, within rounding of the alpha.
            EXPECT_EQ(p[0], 0xFF);
            EXPECT_NEAR(p[1], 0x45, 3);
            EXPECT_LE(p[2], 2);
        }
    }
    EXPECT_GT(opaque, 150u) << "the flame covers a good part of the picture";
    EXPECT_GT(transparent, 300u) << "on a transparent background";
    // The flame's body is solid; the hole inside it is not.
    EXPECT_EQ(pixel(10, 22)[3], 255);
    EXPECT_EQ(pixel(16, 22)[3], 0);
}

TEST(IconFiles, TheIcoHoldsSixPngImagesInResourceOrder) {
    const auto ico = test::read_file(fs::path(BRUMO_ICON_DIR) / "icon.ico");
    // 6 + 6 * 16 = 102 bytes cover the header and the six directory entries, which the fixed
    // offsets below index directly.
    ASSERT_GE(ico.size(), 6u + 6 * 16);
    EXPECT_EQ(ico[0] | ico[1] << 8, 0); // reserved
    EXPECT_EQ(ico[2] | ico[3] << 8, 1); // icon
    ASSERT_EQ(ico[4] | ico[5] << 8, 6);
    // The position in the directory counts, not just the set of sizes: 32 comes before 16.
    const std::vector<std::uint32_t> sizes = {32, 16, 24, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 16 * i;
        // The width is a single byte, which cannot hold 256, so the format writes 0 for it.
        EXPECT_EQ(ico[entry] == 0 ? 256u : ico[entry], sizes[i]);
        EXPECT_EQ(ico[entry + 6] | ico[entry + 7] << 8, 32) << "32 bits per pixel";
        const std::uint32_t length = le32(ico, entry + 8), offset = le32(ico, entry + 12);
        // One operand is widened to size_t so that the sum cannot wrap at 32 bits and slip under
        // the file size. The iterators on the next line depend on this check.
        ASSERT_LE(std::size_t{offset} + length, ico.size());
        const std::vector<std::uint8_t> png(ico.begin() + offset, ico.begin() + offset + length);
        EXPECT_EQ(png_size(png), std::pair(sizes[i], sizes[i])) << "image " << i;
        // In the IHDR chunk the height ends at byte 23, byte 24 is the bit depth and byte 25 the
        // colour type, where 6 stands for truecolour with alpha.
        EXPECT_EQ(png[25], 6) << "RGBA";
    }
}

TEST(IconFiles, TheBundleIconsExistWithTheirSizes) {
    const fs::path dir = BRUMO_ICON_DIR;
    EXPECT_EQ(png_size(test::read_file(dir / "32x32.png")), std::pair(32u, 32u));
    EXPECT_EQ(png_size(test::read_file(dir / "128x128.png")), std::pair(128u, 128u));
    // The @2x suffix doubles the pixels, so the name says 128 and the picture measures 256.
    EXPECT_EQ(png_size(test::read_file(dir / "128x128@2x.png")), std::pair(256u, 256u));
    const auto icns = test::read_file(dir / "icon.icns");
    ASSERT_GE(icns.size(), 16u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    // The length field in the icns header counts the whole file, its own 8 bytes included.
    EXPECT_EQ(be32(icns, 4), icns.size());
    // Every element is a PNG of a known type.
    std::size_t at = 8, elements = 0;
    while (at + 8 <= icns.size()) {
        const std::uint32_t length = be32(icns, at + 4);
        // An element's length includes its 4-byte type and 4-byte length. A value under 8 would
        // turn the range copied below backwards, and a 0 would keep the loop in one place forever.
        ASSERT_GE(length, 8u);
        ASSERT_LE(at + length, icns.size());
        const std::vector<std::uint8_t> png(icns.begin() + at + 8, icns.begin() + at + length);
        EXPECT_NE(png_size(png).first, 0u) << std::string(icns.begin() + at, icns.begin() + at + 4);
        at += length;
        ++elements;
    }
    // The loop also stops when 1 to 7 stray bytes are left, too few for an element header. This
    // check catches them.
    EXPECT_EQ(at, icns.size());
    EXPECT_GE(elements, 8u);
}

TEST(DesktopEntry, Validates) {
    BRUMO_REQUIRE_PROGRAM("desktop-file-validate");
    std::string out;
    const fs::path entry = fs::path(BRUMO_SOURCE_DIR) / "src/app/linux/com.brumo.app.desktop";
    // Redirecting stderr puts the validator's messages in out, where they explain a failure. The
    // check for empty output then also rejects a warning given with exit status 0.
    EXPECT_EQ(test::run_command("desktop-file-validate '" + entry.string() + "' 2>&1", &out), 0)
        << out;
    EXPECT_EQ(out, "");
}

TEST(WindowsResources, CompileWithWindres) {
    // windres runs the mingw C compiler as its preprocessor.
    BRUMO_REQUIRE_PROGRAM("x86_64-w64-mingw32-windres");
    BRUMO_REQUIRE_PROGRAM("x86_64-w64-mingw32-gcc");
    test::TempDir dir;
    const fs::path rc = fs::path(BRUMO_SOURCE_DIR) / "src/app/windows/brumo.rc";
    std::string out;
    // The two -I folders let the resource script name files that lie beside it or among the icons.
    // The quotes keep a path with spaces one shell word.
    const std::string command = "x86_64-w64-mingw32-windres -I '" + std::string(BRUMO_ICON_DIR) +
                                "' -I '" + rc.parent_path().string() + "' '" + rc.string() +
                                "' -O coff -o '" + (dir / "brumo.res.o").string() + "' 2>&1";
    EXPECT_EQ(test::run_command(command, &out), 0) << out;
}

} // namespace
} // namespace brumo
