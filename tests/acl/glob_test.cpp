// Shell-style patterns for labels, URLs and paths, and the lexical path normal form.
#include "webview/acl/glob.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace brumo::acl {
namespace {

// Tables of pattern, text and expected answer drive glob_match in its two modes, and a table of
// path pairs drives normalize_path. The rows are checked with EXPECT, so a wrong row is printed
// and the rows after it still run. The path rows agree with the normal form checked at the end:
// /music/../etc/passwd is judged as /etc/passwd. The tests share no state and can run in any
// order.
struct Row {
    // Views into string literals: a row owns no text, so a temporary std::string put here would
    // dangle.
    std::string_view pattern, text;
    bool matches;
};

TEST(Glob, TextPatterns) {
    // In []] the first closing bracket is a member of the class and the second ends it. Both ! and
    // ^ negate: [!a-c] takes d and [^a-c] refuses a.
    const std::vector<Row> rows{
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "main2", false},
        {"main", "mai", false},
        {"main", "", false},
        {"", "", true},
        {"*", "", true},
        {"*", "anything/at/all", true},
        {"editor-*", "editor-", true},
        {"editor-*", "editor-12", true},
        {"editor-*", "editor", false},
        {"*-view", "left-view", true},
        {"*-view", "left-viewer", false},
        {"a*b*c", "a-b-b-c", true},
        {"a*b*c", "a-b-b-", false},
        {"w?n", "win", true},
        {"w?n", "wn", false},
        {"w?n", "wéén", false},
        {"w?n", "wén", true}, // one UTF-8 character, two bytes
        {"[abc]x", "bx", true},
        {"[abc]x", "dx", false},
        {"[a-c]x", "cx", true},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[]]", "]", true},
        {"[", "[", true}, // unclosed: itself
        {"a[b", "a[b", true},
        {"[*]", "*", true}, // a star in a class is literal
        {"[*]", "x", false},
        {"メイン*", "メイン2", true},
        {"https://*", "https://example.com/a/b?c#d", true},
        {"https://*", "http://example.com", false},
        {"https://*", "HTTPS://example.com", false},
        {"https://*", "xhttps://example.com", false},
        {"http://*", "https://example.com", false},
        {"mailto:*", "mailto:someone@example.com", true},
        {"tel:*", "tel:+81-3-0000", true},
        {"https://*", "file:///etc/passwd", false},
        {"https://*", "javascript:alert(1)//https://", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(glob_match(row.pattern, row.text), row.matches)
            << row.pattern << " vs " << row.text;
}

TEST(Glob, PathPatterns) {
    const std::vector<Row> rows{
        {"**", "/", true},
        {"**", "", true},
        {"**", "/home/user/Music/a.mp3", true},
        {"**", "relative/file", true},
        {"**", "C:\\Users\\someone\\Music\\a.mp3", true},
        {"**", "D:/x", true},
        {"**", "\\\\?\\C:\\long\\path", true},
        {"**", "\\\\server\\share\\a.mp3", true},
        {"/music/**", "/music/a.mp3", true},
        {"/music/**", "/music/sub/dir/a.mp3", true},
        {"/music/**", "/music", false}, // the folder itself is not below it
        {"/music/**", "/music/", false},
        {"/music/**", "/musicx/a.mp3", false},
        {"/music/**", "/other/a.mp3", false},
        {"/music/**", "music/a.mp3", false}, // relative is not /music
        {"/music/**", "//music//a.mp3", true},
        {"/music/**", "\\music\\a.mp3", true},
        {"/music/**", "/music/./a.mp3", true},
        {"/music/**", "/music/sub/../a.mp3", true},
        {"/music/**", "/music/../etc/passwd", false},
        {"/music/**", "/music/sub/../../etc/passwd", false},
        {"/music/**", "/music/..", false},
        {"/music/**", "/music/../music/a.mp3", true},
        {"/music/**", "/../../music/a.mp3", true}, // ".." stops at the root
        {"/music/**", "/music\\..\\etc", false},
        {"/music/*", "/music/a.mp3", true},
        {"/music/*", "/music/sub/a.mp3", false},
        {"/music/*", "/music", false},
        {"/music/*.mp3", "/music/a.mp3", true},
        {"/music/*.mp3", "/music/a.flac", false},
        {"/music/*.mp3", "/music/sub/a.mp3", false},
        {"/music", "/music", true},
        {"/music", "/music/", true},
        {"/music", "/Music", false},
        // A rooted pattern matches rooted paths only, a leading "**" included.
        {"/**", "/", true},
        {"/**", "/a/b", true},
        {"/**", "relative/a.mp3", false},
        {"/**", "../etc/passwd", false},
        {"/**", "", false},
        {"/**/x", "/a/x", true},
        {"/**/x", "/x", true},
        {"/**/x", "a/x", false},
        {"**/*.mp3", "/a/b/c.mp3", true},
        {"**/*.mp3", "c.mp3", true},
        {"**/*.mp3", "/a/b/c.ogg", false},
        {"/a/**/z", "/a/z", true},
        {"/a/**/z", "/a/b/c/z", true},
        {"/a/**/z", "/a/b/c/y", false},
        {"/a/**/**/z", "/a/b/z", true},
        {"/a/b**", "/a/bcd", true}, // not a whole component: stays within it
        {"/a/b**", "/a/b/c", false},
        {"C:/Music/**", "C:\\Music\\a.mp3", true},
        {"C:/Music/**", "C:\\Music\\..\\..\\Windows\\x", false},
        {"C:\\Music\\**", "C:/Music/a.mp3", true},
        {"C:/Music/**", "D:/Music/a.mp3", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(glob_match(row.pattern, row.text, GlobMode::Path), row.matches)
            << row.pattern << " vs " << row.text;
}

// No time is measured. A matcher that tried every way to split the text among the stars would show
// up as a test that does not finish.
TEST(Glob, ManyStarsStayFast) {
    std::string text(4000, 'a');
    // The text holds no b, so the match must fail, and there are a huge number of ways to place
    // nine a's among 4000 before finding that out.
    EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*a*a*b", text));
    std::string path;
    for (int i = 0; i < 500; ++i)
        path += "/d";
    EXPECT_FALSE(glob_match("/**/**/**/**/**/x", path, GlobMode::Path));
    // The same depth with a last component that does exist, so the refusal above comes from the x
    // and not from the length of the path.
    EXPECT_TRUE(glob_match("/**/**/**/**/**/d", path, GlobMode::Path));
}

TEST(NormalizePath, LexicalForm) {
    // A relative path keeps the ".." parts it cannot cancel: ../../x/.. loses only x and gives
    // ../.. as its result. A rooted path or a drive drops them at its root, so C:\..\..\x gives
    // C:/x. The empty path becomes a dot, never an empty string.
    const std::vector<std::pair<std::string_view, std::string_view>> rows{
        {"/music/a.mp3", "/music/a.mp3"},
        {"/music//sub///a.mp3", "/music/sub/a.mp3"},
        {"/music/./a.mp3", "/music/a.mp3"},
        {"/music/sub/../a.mp3", "/music/a.mp3"},
        {"/music/../../..", "/"},
        {"/", "/"},
        {"", "."},
        {".", "."},
        {"a/../..", ".."},
        {"../x", "../x"},
        {"../../x/..", "../.."},
        {"/music/", "/music"},
        {"C:\\Music\\..\\x", "C:/x"},
        {"C:\\..\\..\\x", "C:/x"},
        {"\\\\server\\share\\a", "/server/share/a"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(normalize_path(in), out) << in;
}

} // namespace
} // namespace brumo::acl
