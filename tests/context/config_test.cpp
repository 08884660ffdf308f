/*
 * Checks the two parsers of the configuration code, one for semantic versions and one for URLs.
 * Each has a test that compares the parsed fields of accepted text and a test that runs through a
 * list of malformed text and expects no value. The lists mark the edges of the grammar, so a
 * changed rule shows up as a named row.
 */
#include "lib/config.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brumo {
namespace {

TEST(ParseSemver, ReadsValidVersions) {
    struct Case {
        std::string text;
        SemVer version;
    };
    // The first hyphen starts the pre-release part and later ones belong to it, so x-y-z stays one
    // identifier. The last row is 2^64 - 1, the largest value of an unsigned 64-bit number; one
    // more is refused in the next test.
    const std::vector<Case> cases = {
        {"0.1.0", {0, 1, 0, {}, {}}},
        {"1.2.3", {1, 2, 3, {}, {}}},
        {"10.20.30", {10, 20, 30, {}, {}}},
        {"1.0.0-alpha", {1, 0, 0, {"alpha"}, {}}},
        {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
        {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
        {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
        {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
        {"1.0.0+001", {1, 0, 0, {}, {"001"}}}, // leading zeros are allowed in build parts
        {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, {}, {}}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_semver(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.version) << c.text;
    }
}

TEST(ParseSemver, RefusesInvalidVersions) {
    // A numeric pre-release part may not have a leading zero, so -01 is refused here while the
    // build part +001 is accepted above.
    for (const char* text : {"",
                             "0",
                             "0.1",
                             "0.1.0.0",
                             "01.1.0",
                             "0.01.0",
                             "0.1.00",
                             "a.b.c",
                             "0.1.0-",
                             "0.1.0+",
                             "0.1.0-01",
                             "0.1.0-a..b",
                             "0.1.0-a_b",
                             "0.1.0+a+b",
                             " 0.1.0",
                             "0.1.0 ",
                             "-1.0.0",
                             "v0.1.0",
                             "18446744073709551616.0.0",
                             "0..1",
                             "0.1.",
                             ".1.0"}) {
        EXPECT_FALSE(parse_semver(text).has_value()) << text;
    }
}

TEST(ParseUrl, ReadsTheDevServerUrl) {
    const auto url = parse_url("http://localhost:5173");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "http");
    EXPECT_EQ(url->host, "localhost");
    EXPECT_EQ(url->port, 5173);
    EXPECT_EQ(url->path, "/");
    EXPECT_EQ(url->text(), "http://localhost:5173/");

    // Scheme and host come back in lower case; path, query and fragment come back as given.
    const auto full = parse_url("HTTPS://Example.COM/a/b?x=1#top");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->text(), "https://example.com/a/b?x=1#top");
    EXPECT_EQ(parse_url("http://[::1]:8080/")->host, "[::1]");
}

TEST(ParseUrl, RefusesWhatIsNoUrl) {
    // 99999 is above 65535, the highest port number, and 8a is not a number.
    for (const char* text : {"", "localhost:5173", "http://", "http://:80", "://host",
                             "1http://host", "http://host:99999", "http://host:8a", "http://ho st/",
                             "http://host/a b", "http://[::1/"}) {
        EXPECT_FALSE(parse_url(text).has_value()) << text;
    }
}

} // namespace
} // namespace brumo
