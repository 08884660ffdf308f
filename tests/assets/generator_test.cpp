/*
 * Checks the path from a folder of page files to a lookup table of compressed assets and back to
 * the original bytes. collect_files reads a folder into keyed files, build_table packs them, and a
 * TableView over the result offers the same lookups as the compiled table. The hashes that allow
 * scripts in a content security policy rest on sha256, so that is checked first, against known
 * digests and the system's own tools. The last test reads the fixture folder at run time and
 * compares it with the table compiled into the test.
 */
#include "generator.hpp"
#include "sha256.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brumo::test {
// Declared by hand, so the name and namespace must agree with the definition; a mismatch shows up
// only at link time.
assets::AssetTable fixture_asset_table();
}

namespace brumo::asset_table {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
    // The braces choose the iterator-range constructor, since string iterators do not convert to
    // bytes.
    return {text.begin(), text.end()};
}

std::string hex(std::span<const std::uint8_t> digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        // The high half of the byte comes first, so 0xba gives "ba" and a 32-byte digest gives 64
        // characters.
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

TEST(Sha256, MatchesTheFipsVectors) {
    struct Case {
        std::string input;
        std::string digest;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Prints the length rather than the input, which is a million characters long in the last
        // case.
        EXPECT_EQ(hex(sha256(bytes(c.input))), c.digest) << c.input.size() << " bytes";
    }
}

TEST(Sha256, AgreesWithSha256sumAtEveryBlockEdge) {
    BRUMO_REQUIRE_PROGRAM("sha256sum");
    test::TempDir dir;
    // Padding adds at least nine bytes, a marker and an eight-byte length, to fill 64-byte blocks.
    // 55 bytes just fit one block (55 + 9 = 64) and 56 need a second; 119 fit two and 120 need a
    // third.
    for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            text += static_cast<char>('a' + i % 26);
        }
        test::write_file(dir / "f", text);
        std::string out;
        ASSERT_EQ(test::run_command("sha256sum '" + (dir / "f").string() + "'", &out), 0);
        // sha256sum prints the digest and then the file name, so only the first 64 characters are
        // compared.
        EXPECT_EQ(hex(sha256(bytes(text))), out.substr(0, 64)) << n << " bytes";
    }
}

TEST(CspHash, IsSha256InPaddedBase64Quoted) {
    // sha256("abc") in Base64.
    EXPECT_EQ(csp_hash(bytes("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // 32 bytes make 44 Base64 characters; with the seven of "sha256-" and two quotes that is 53.
    EXPECT_EQ(csp_hash(bytes("abc")).size(), 53u);
}

TEST(CspHash, OfAFileMatchesOpenssl) {
    BRUMO_REQUIRE_PROGRAM("openssl");
    test::TempDir dir;
    const std::string script = "console.log(\"flame\");\n";
    test::write_file(dir / "index.js", script);
    std::string out;
    // -A keeps the Base64 on one line without a line break, so the output can be compared
    // untrimmed.
    ASSERT_EQ(test::run_command("openssl dgst -sha256 -binary '" + (dir / "index.js").string() +
                                    "' | openssl base64 -A",
                                &out),
              0);
    EXPECT_EQ(csp_hash(bytes(script)), "'sha256-" + out + "'");
}

TEST(InlineScriptHashes, HashesOnlyScriptsWithoutSrc) {
    // The first script has a src and is skipped. The second shows that tag names match in either
    // case, the third that data-src does not count as src.
    const std::string html =
        "<html><head><script type=\"module\" crossorigin src=\"/a.js\"></script>"
        "<SCRIPT>alert(1)</SCRIPT><script data-src=\"x\">b()</script></head></html>";
    const auto hashes = inline_script_hashes(html);
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0], csp_hash(bytes("alert(1)")));
    EXPECT_EQ(hashes[1], csp_hash(bytes("b()")));
    EXPECT_TRUE(inline_script_hashes("<!doctype html><html><body></body></html>").empty());
}

TEST(Generator, CollectsEveryFileWithRootedSlashKeysInByteOrder) {
    test::TempDir dir;
    test::write_file(dir / "b.txt", "b");
    std::filesystem::create_directories(dir / "assets" / "x");
    test::write_file(dir / "assets" / "x" / "y.js", "y");
    test::write_file(dir / "A.txt", "A");
    const auto files = collect_files(dir.path());
    ASSERT_TRUE(files.has_value());
    std::vector<std::string> keys;
    for (const auto& f : *files) {
        keys.push_back(f.key);
    }
    // Byte order puts the capital A (0x41) before the small a (0x61). The outer parentheses keep
    // the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(keys, (std::vector<std::string>{"/A.txt", "/assets/x/y.js", "/b.txt"}));
    // A missing folder is an error, not an empty list.
    EXPECT_FALSE(collect_files(dir / "missing").has_value());
}

TEST(Generator, InMemoryTableGivesBackEveryFile) {
    std::vector<SourceFile> files = {
        {"/index.html", bytes("<!doctype html><html></html>")},
        {"/assets/index-1.js", bytes(std::string(100000, 'j'))},
        {"/empty", {}},
    };
    const auto table = build_table(files, 5);
    ASSERT_TRUE(table.has_value());
    const TableView view(*table);
    const assets::AssetTable assets = view.asset_table();
    EXPECT_EQ(assets.size(), 3u);
    for (const auto& f : files) {
        const auto body = assets.get(f.key);
        ASSERT_TRUE(body.has_value()) << f.key;
        EXPECT_EQ(*body, f.bytes) << f.key;
    }
    EXPECT_LT(table->bodies[1].size(), 1000u) << "bodies are stored compressed";
    ASSERT_EQ(assets.script_hashes().size(), 1u);
    // The hash covers the script's original bytes, not the compressed body, because a browser
    // hashes what it receives after decoding.
    EXPECT_EQ(assets.script_hashes()[0], csp_hash(files[1].bytes));
    EXPECT_FALSE(assets.get("/index.htm").has_value());
    // Two files with the same key make the build fail, even when their contents are equal.
    EXPECT_FALSE(build_table({{"/a", {}}, {"/a", {}}}).has_value());
}

// The real generator over a folder made at build time, compiled into the test.
TEST(Generator, CompiledTableGivesBackEveryFileOfTheFolderByteForByte) {
    const auto files = collect_files(BRUMO_ASSET_FIXTURE_DIR);
    ASSERT_TRUE(files.has_value()) << files.error();
    const assets::AssetTable table = brumo::test::fixture_asset_table();
    ASSERT_EQ(table.size(), files->size());
    // Keeps the comparisons below from passing on a nearly empty folder.
    ASSERT_GT(files->size(), 300u);
    for (const SourceFile& file : *files) {
        const auto body = table.get(file.key);
        ASSERT_TRUE(body.has_value()) << file.key;
        EXPECT_EQ(*body, file.bytes) << file.key;
    }
    // Listed in key order, the same keys.
    for (std::size_t i = 0; i < files->size(); ++i) {
        // Comparing by index works because both lists are in key order.
        EXPECT_EQ(table.entries()[i].key, (*files)[i].key);
    }
    EXPECT_TRUE(table.get("/名前.txt").has_value());
    EXPECT_TRUE(table.get("/per%cent.txt").has_value());
    EXPECT_FALSE(table.get("/名前.TXT").has_value());
    EXPECT_FALSE(table.get("").has_value());
    // One script, one inline script in the fixture's index.html.
    ASSERT_EQ(table.script_hashes().size(), 1u);
    const auto csp = table.csp_hashes("/index.html");
    // The shared script hash comes first and the page's own inline script after it. A file without
    // inline scripts gets just the shared one, as the last check shows.
    ASSERT_EQ(csp.size(), 2u);
    EXPECT_EQ(csp[1], csp_hash(bytes("console.log(1)")));
    EXPECT_EQ(table.csp_hashes("/empty.txt").size(), 1u);
}

} // namespace
} // namespace brumo::asset_table
