// The plug-ins' path and URL tests with their refusal texts.
#include "webview/acl/acl.hpp"

#include <gtest/gtest.h>

namespace brumo::acl {
namespace {

using nlohmann::json;
using namespace std::string_view_literals;

// The ACL is resolved once, on the first call, and shared by all later ones. A refused key is
// reported with its name and yields an empty scope, so the calling loop can go on to the next key.
// EXPECT is used because the ASSERT macros work only in functions that return void.
CallScope admitted_scope(std::string_view key) {
    static const ResolvedAcl acl = resolve_main_capability();
    auto admission = check(acl, Caller{key, "main", "main", true});
    EXPECT_TRUE(admission) << key;
    return admission ? admission->scope() : CallScope{};
}

json path(std::string_view p) {
    return json{{"path", p}};
}
json url(std::string_view u) {
    return json{{"url", u}};
}

TEST(Scope, MainCapabilityAdmitsEveryPathForTheScopedCommands) {
    // Relative, Windows and dotted paths are listed on purpose: for the commands below the main
    // capability is expected to set no limit on paths at all.
    const std::vector<std::string_view> paths{"/home/user/Music/a.mp3", "C:\\Users\\x\\a.mp3",
                                              "D:/music/a.mp3", "relative.mp3",
                                              "/music/../etc/passwd"};
    for (std::string_view key : {"plugin:fs|read_file"sv, "plugin:fs|write_file"sv,
                                 "plugin:fs|write"sv, "plugin:fs|open"sv, "plugin:fs|remove"sv}) {
        CallScope scope = admitted_scope(key);
        for (std::string_view p : paths)
            EXPECT_TRUE(check_fs_path(scope, p)) << key << " " << p;
    }
    for (std::string_view key :
         {"plugin:opener|reveal_item_in_dir"sv, "plugin:opener|open_path"sv}) {
        CallScope scope = admitted_scope(key);
        for (std::string_view p : paths)
            EXPECT_TRUE(check_opener_path(scope, p)) << key << " " << p;
    }
}

// No allow entry goes with these six: they refuse every path.
TEST(Scope, FsCommandsWithoutAllowEntryRefuseEveryPath) {
    for (std::string_view key : {"plugin:fs|exists"sv, "plugin:fs|mkdir"sv, "plugin:fs|read_dir"sv,
                                 "plugin:fs|read_text_file"sv, "plugin:fs|read_text_file_lines"sv,
                                 "plugin:fs|read_text_file_lines_next"sv}) {
        // The command itself must still be admitted here; only the path check that follows
        // refuses.
        CallScope scope = admitted_scope(key);
        auto result = check_fs_path(scope, "/home/user/Music");
        // Stops the test before error() is read from a result that holds a value.
        ASSERT_FALSE(result) << key;
        EXPECT_EQ(result.error(), "forbidden path: /home/user/Music");
    }
}

TEST(Scope, OpenerUrls) {
    CallScope scope = admitted_scope("plugin:opener|open_url");
    const std::vector<std::pair<std::string_view, bool>> rows{
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:+81300000000", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"HTTPS://example.com", false},
        {"", false},
        {"https://example.com\0.evil"sv, false},
    };
    for (const auto& [u, ok] : rows) {
        auto result = check_opener_url(scope, u);
        EXPECT_EQ(result.has_value(), ok) << u;
        if (!result) {
            // The string is built from the view's full length, so in the row with a NUL the
            // expected text includes the bytes after it.
            EXPECT_EQ(result.error(), "Not allowed to open url " + std::string(u));
        }
    }
    // the URL scope says nothing about paths
    EXPECT_FALSE(check_opener_path(scope, "/home/user/a.mp3"));
}

TEST(Scope, RefusalTextsAreWhole) {
    // A default scope has no allow entries and so refuses everything, which lets error() be read
    // directly below.
    CallScope none;
    EXPECT_EQ(check_fs_path(none, "/a/b.mp3").error(), "forbidden path: /a/b.mp3");
    // The path is quoted as the caller gave it, backslashes included.
    EXPECT_EQ(check_opener_path(none, "C:\\a\\b.mp3").error(),
              "Not allowed to open path C:\\a\\b.mp3");
    EXPECT_EQ(check_opener_url(none, "file:///x").error(), "Not allowed to open url file:///x");
}

TEST(Scope, NarrowScopeCannotBeLeftWithDotDot) {
    // A Scope is an allow list followed by a deny list, and a CallScope joins two Scopes. Here a
    // single allow entry is in force.
    CallScope scope{Scope{{path("/music/**")}, {}}, Scope{}};
    // A path is judged by where it leads: /music/Artist/../a.mp3 leads to /music/a.mp3 and passes,
    // while /music/Artist/../../etc/passwd leads to /etc/passwd. Backslashes count as separators
    // too. The pattern covers neither the folder /music itself nor /musicians, which merely shares
    // its first letters. In the first NUL row the dots, taken over the whole string, would lead to
    // /music/a.mp3, so a NUL has to refuse by itself.
    const std::vector<std::pair<std::string_view, bool>> rows{
        {"/music/a.mp3", true},
        {"/music/Artist/Album/a.mp3", true},
        {"/music/Artist/../a.mp3", true},
        {"/music/../etc/passwd", false},
        {"/music/Artist/../../etc/passwd", false},
        {"/music/..\\..\\etc\\passwd", false},
        {"/music/./../etc", false},
        {"/music", false},
        {"/musicians/a.mp3", false},
        {"music/a.mp3", false},
        // the system would stop at the NUL and open /etc/passwd
        {"/etc/passwd\0/../../music/a.mp3"sv, false},
        {"/music/a.mp3\0"sv, false},
    };
    for (const auto& [p, ok] : rows) {
        auto result = check_fs_path(scope, p);
        EXPECT_EQ(result.has_value(), ok) << p;
        if (!result) {
            EXPECT_EQ(result.error(), "forbidden path: " + std::string(p));
        }
    }
}

TEST(Scope, DenyWinsOverAllowAcrossBothScopes) {
    // Either scope can admit a path: the first covers /music, the second /shared.
    CallScope scope{Scope{{path("/music/**")}, {path("/music/private/**")}},
                    Scope{{path("/shared/*")}, {path("/shared/secret")}}};
    // The dotted private path shows that deny entries are also matched after the dots are
    // resolved. /shared/sub/a.mp3 meets no deny entry; it fails because a single star does not
    // cross a slash.
    const std::vector<std::pair<std::string_view, bool>> rows{
        {"/music/a.mp3", true},
        {"/music/private/a.mp3", false},
        {"/music/public/../private/a.mp3", false},
        {"/shared/a.mp3", true},
        {"/shared/secret", false},
        {"/shared/sub/a.mp3", false},
    };
    for (const auto& [p, ok] : rows)
        EXPECT_EQ(path_allowed(scope, p), ok) << p;
}

TEST(Scope, EntriesOfTheOtherKindAndMalformedEntries) {
    // url entries do not admit paths, path entries do not admit URLs
    CallScope mixed{Scope{{url("https://*"), path("/music/**")}, {}}, Scope{}};
    EXPECT_TRUE(url_allowed(mixed, "https://example.com"));
    EXPECT_FALSE(url_allowed(mixed, "/music/a.mp3"));
    EXPECT_TRUE(path_allowed(mixed, "/music/a.mp3"));
    EXPECT_FALSE(path_allowed(mixed, "https://example.com"));

    // a malformed allow entry admits nothing; a malformed deny entry refuses
    EXPECT_FALSE(path_allowed(CallScope{Scope{{json{{"path", 3}}, json("**")}, {}}, {}}, "/a"));
    // The allow entry would admit /a, so the refusal comes from the deny entry alone, whose path
    // is a number instead of a string.
    EXPECT_FALSE(path_allowed(CallScope{Scope{{path("**")}, {json{{"path", 3}}}}, {}}, "/a"));
    EXPECT_FALSE(path_allowed(CallScope{Scope{{path("**")}, {json("x")}}, {}}, "/a"));
    // A url entry in the deny list is well formed but of the other kind, so it does not block
    // paths.
    EXPECT_TRUE(path_allowed(CallScope{Scope{{path("**")}, {url("*")}}, {}}, "/a"));
}

TEST(Scope, BaseDirectoryVariables) {
    CallScope scope{Scope{{path("$AUDIO/**")}, {path("$AUDIO/private/**")}}, Scope{}};
    // The resolver gets the variable's name without the dollar sign and returns nullopt for a name
    // it does not know.
    BaseDirectoryResolver dirs = [](std::string_view name) -> std::optional<std::string> {
        if (name == "AUDIO")
            return "/home/user/Music";
        return std::nullopt;
    };
    EXPECT_TRUE(path_allowed(scope, "/home/user/Music/a.mp3", dirs));
    EXPECT_FALSE(path_allowed(scope, "/home/user/Music/private/a.mp3", dirs));
    // This leads to /home/user/a.mp3, outside the folder $AUDIO stands for.
    EXPECT_FALSE(path_allowed(scope, "/home/user/Music/../a.mp3", dirs));
    // without a resolver the variable matches nothing it could allow ...
    EXPECT_FALSE(path_allowed(scope, "/home/user/Music/a.mp3"));
    // ... and an unresolved deny pattern refuses
    CallScope deny_unknown{Scope{{path("**")}, {path("$NOWHERE/**")}}, Scope{}};
    EXPECT_FALSE(path_allowed(deny_unknown, "/a", dirs));
    EXPECT_EQ(check_fs_path(scope, "/x", dirs).error(), "forbidden path: /x");
}

// A folder is a literal prefix: wildcard characters in its name match only themselves.
TEST(Scope, BaseDirectoryNamesAreNotPatterns) {
    BaseDirectoryResolver dirs = [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME")
            return "/home/a[1]?*";
        return std::nullopt;
    };
    CallScope scope{Scope{{path("$HOME/**")}, {}}, Scope{}};
    EXPECT_TRUE(path_allowed(scope, "/home/a[1]?*/x.mp3", dirs));
    // Read as a pattern, a[1]?* would match a1xy: [1] takes the 1, ? the x and * the y.
    EXPECT_FALSE(path_allowed(scope, "/home/a1xy/x.mp3", dirs));
    EXPECT_FALSE(path_allowed(scope, "/home/a1?*/x.mp3", dirs));
    CallScope denied{Scope{{path("**")}, {path("$HOME/**")}}, Scope{}};
    EXPECT_FALSE(path_allowed(denied, "/home/a[1]?*/x.mp3", dirs));
    // The same holds for deny entries: a folder name read as a pattern would refuse this unrelated
    // path.
    EXPECT_TRUE(path_allowed(denied, "/home/a1xy/x.mp3", dirs));
}

} // namespace
} // namespace brumo::acl
