// Reading capabilities and permission manifests from their JSON form.
#include "webview/acl/acl.hpp"

#include <gtest/gtest.h>

namespace brumo::acl {
namespace {

using nlohmann::json;

TEST(ParseCapability, ReadsEveryMember) {
    // Both forms of a permission appear in the list: a bare identifier, and an object that brings
    // its own allow and deny lists.
    auto cap = parse_capability(R"({
        "identifier": "c", "description": "d", "local": false,
        "remote": {"urls": ["https://a.example/*"]},
        "windows": ["w-*"], "webviews": ["v"],
        "permissions": ["x:y", {"identifier": "p:q", "allow": [{"path": "/a"}], "deny": []}]
    })");
    // An ASSERT, because reading through an expected that holds an error is undefined; the message
    // shows the parser's reason.
    ASSERT_TRUE(cap) << cap.error();
    EXPECT_EQ(cap->identifier, "c");
    EXPECT_EQ(cap->description, "d");
    EXPECT_FALSE(cap->local);
    EXPECT_EQ(cap->remote_urls, std::vector<std::string>{"https://a.example/*"});
    EXPECT_EQ(cap->windows, std::vector<std::string>{"w-*"});
    EXPECT_EQ(cap->webviews, std::vector<std::string>{"v"});
    // Stops the test here if the count is off, before the indexing below could run past the end.
    ASSERT_EQ(cap->permissions.size(), 2u);
    EXPECT_FALSE(cap->permissions[0].scoped());
    EXPECT_TRUE(cap->permissions[1].scoped());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(cap->permissions[1].allow, (std::vector<json>{json{{"path", "/a"}}}));
    EXPECT_EQ(cap->permissions[1].deny, std::vector<json>{});
}

// Each row pairs a text with the whole message it must give, so rewording an error means changing
// its row. The misspelt "window" and "alow" must be refused, not skipped: a skipped "alow" would
// lose the author's restriction without a word.
TEST(ParseCapability, RefusesMalformedFiles) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"{", "capability: not valid JSON"},
        {"[]", "capability: expected an object"},
        {R"({"identifier": "c"})", "capability: needs \"identifier\" and \"permissions\""},
        {R"({"identifier": "c", "permissions": [], "window": ["main"]})",
         "capability: unknown member \"window\""},
        {R"({"identifier": "c", "permissions": [3]})", "capability entry: expected an object"},
        {R"({"identifier": "c", "permissions": [{"identifier": "a", "allow": ["**"]}]})",
         "capability entry a: a scope entry must be an object"},
        {R"({"identifier": "c", "permissions": [{"identifier": "a", "alow": []}]})",
         "capability entry: unknown member \"alow\""},
        {R"({"identifier": "c", "local": "yes", "permissions": []})",
         "capability: \"local\" must be true or false"},
        {R"({"identifier": "c", "windows": "main", "permissions": []})",
         "capability windows: expected a list of strings"},
    };
    for (const auto& [text, error] : rows) {
        auto cap = parse_capability(text);
        // An accepted text ends the test, since there would be no error to read. A wrong message
        // only marks a failure and lets the later rows run.
        ASSERT_FALSE(cap) << text;
        EXPECT_EQ(cap.error(), error) << text;
    }
}

// The three parts refer to each other by identifier: the default and the set both list "allow-a",
// which is defined under "permissions".
TEST(ParseManifest, ReadsPermissionsSetsAndDefault) {
    auto m = parse_manifest(R"({
        "default": {"description": "", "permissions": ["allow-a"]},
        "permissions": [
            {"identifier": "allow-a", "commands": {"allow": ["a"], "deny": []}},
            {"identifier": "scope-x", "scope": {"allow": [{"path": "/x"}]}}
        ],
        "sets": [{"identifier": "both", "description": "two", "permissions": ["allow-a", "scope-x"]}]
    })");
    ASSERT_TRUE(m) << m.error();
    ASSERT_TRUE(m->default_permission);
    EXPECT_EQ(m->default_permission->permissions, std::vector<std::string>{"allow-a"});
    // at() throws when the identifier is missing, so a lost permission fails the test instead of
    // being created empty, as operator[] would do.
    EXPECT_EQ(m->permissions.at("allow-a").commands_allow, std::vector<std::string>{"a"});
    EXPECT_EQ(m->permissions.at("scope-x").scope_allow, (std::vector<json>{json{{"path", "/x"}}}));
    // "scope-x" gives no deny list, and that must stay unset, distinct from a list that is present
    // but empty.
    EXPECT_FALSE(m->permissions.at("scope-x").scope_deny);
    EXPECT_EQ(m->permission_sets.at("both").description, "two");
}

// The last two rows cover repeated identifiers. Permissions and sets share one space of names, so
// a set called "a" clashes with a permission "a" just as a second permission would.
TEST(ParseManifest, RefusesMalformedFiles) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"nope", "permission manifest: not valid JSON"},
        {R"({"permission": []})", "permission manifest: unknown member \"permission\""},
        {R"({"permissions": [{"commands": {}}]})", "permission: missing \"identifier\""},
        {R"({"permissions": [{"identifier": "a", "commands": {"alow": []}}]})",
         "permission a commands: unknown member \"alow\""},
        {R"({"permissions": [{"identifier": "a", "commands": {"allow": "x"}}]})",
         "permission a commands: expected a list of strings"},
        {R"({"permissions": [{"identifier": "a"}, {"identifier": "a"}]})",
         "permission manifest: duplicate permission a"},
        {R"({"permissions": [{"identifier": "a"}], "sets": [{"identifier": "a", "permissions": []}]})",
         "permission manifest: duplicate identifier a"},
    };
    for (const auto& [text, error] : rows) {
        auto m = parse_manifest(text);
        // As with capabilities, the text that was wrongly accepted is printed to identify the row.
        ASSERT_FALSE(m) << text;
        EXPECT_EQ(m.error(), error) << text;
    }
}

} // namespace
} // namespace brumo::acl
