// The pure text rules behind the commands: path parts, the year in both directions, the
// organize rules and trimming.

#include "mp3/organize.hpp"
#include "mp3/path_text.hpp"
#include "mp3/utf8.hpp"
#include "mp3/year.hpp"

#include <gtest/gtest.h>

namespace brumo::mp3 {
namespace {

using Opt = std::optional<std::string_view>;

TEST(PathParts, FileNameAndParentAsThePageSentThem) {
    struct Case {
        std::string_view path;
        Opt name, parent;
    };
    // Trailing "/" and "/." are dropped, but a double slash inside the parent stays as sent. An
    // empty parent differs from none: "a.mp3" has the parent "", while "/" and "" have no parent
    // at all, which is why rename_mp3_file refuses those two.
    const Case cases[] = {
        {"/music/a.mp3", "a.mp3", "/music"},
        {"/music//sub/a.mp3", "a.mp3", "/music//sub"},
        {"/music/a.mp3/", "a.mp3", "/music"},
        {"/music/./a.mp3", "a.mp3", "/music"},
        {"/music/a.mp3/.", "a.mp3", "/music"},
        {"/a.mp3", "a.mp3", "/"},
        {"a.mp3", "a.mp3", ""},
        {"./a.mp3", "a.mp3", "."},
        {"/music/..", std::nullopt, "/music"},
        {"..", std::nullopt, ""},
        {".", std::nullopt, ""},
        {"/", std::nullopt, std::nullopt},
        {"//", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
        EXPECT_EQ(path_parent(c.path), c.parent) << c.path;
    }
}

TEST(PathParts, ExtensionAndStem) {
    struct Case {
        std::string_view name;
        Opt extension;
        std::string_view stem;
    };
    // The split is at the last dot, unless that dot is the first character: ".mp3" is all stem,
    // while "..mp3" splits at its second dot into "." and "mp3". "song." has an empty extension,
    // which is not the same as having none.
    const Case cases[] = {
        {"SONG.MP3", "MP3", "SONG"},    {"a.b.Mp3", "Mp3", "a.b"},
        {".mp3", std::nullopt, ".mp3"}, {"song.mp3.bak", "bak", "song.mp3"},
        {"song.", "", "song"},          {"song", std::nullopt, "song"},
        {"..mp3", "mp3", "."},          {"..", std::nullopt, ".."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_extension(c.name), c.extension) << c.name;
        EXPECT_EQ(name_stem(c.name), c.stem) << c.name;
    }
    EXPECT_TRUE(ends_with_mp3("Song.MP3"));
    // Differs from name_extension, which finds no extension in ".mp3". Swapping one test for the
    // other would change how such a name is treated.
    EXPECT_TRUE(ends_with_mp3(".mp3"));
    EXPECT_TRUE(ends_with_mp3("曲.Mp3"));
    EXPECT_FALSE(ends_with_mp3("Song"));
    EXPECT_FALSE(ends_with_mp3("Song.flac"));
    EXPECT_FALSE(ends_with_mp3("mp3"));
}

TEST(PathParts, TextWithNulNamesNoFile) {
    // The length of 10 keeps the NUL and the ".txt" behind it; a plain literal would end at
    // "a.mp3".
    EXPECT_FALSE(fs_path(std::string("a.mp3\0.txt", 10)));
    EXPECT_EQ(fs_path(std::string("a\0", 2)).error(), platform::invalid_name_error());
#ifndef _WIN32
    EXPECT_EQ(fs_path(std::string("a\0", 2)).error(), std::errc::invalid_argument);
#endif
    // Cut at the NUL this would be "/", which exists, so the answer must come from the whole text.
    EXPECT_FALSE(path_exists(std::filesystem::path(std::string("/\0", 2))));
    EXPECT_TRUE(fs_path("/music/a.mp3"));
}

TEST(Utf8, IllFormedPartsBecomeOneReplacementEach) {
    EXPECT_EQ(utf8_lossy("abc"), "abc");
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(utf8_lossy("a\xff"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A truncated three-byte sequence is one maximal subpart.
    EXPECT_EQ(utf8_lossy("\xE6\x97"
                         "x"),
              "\xEF\xBF\xBD"
              "x");
    // Surrogates and overlong forms are ill-formed byte by byte.
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // C0 can start no valid sequence and AF is a lone continuation byte, so each gets its own
    // replacement.
    EXPECT_EQ(utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(is_valid_utf8("日本語 \xF0\x9F\x8E\xB5"));
    // Would decode to U+110000, one past the last code point.
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));
}

TEST(Year, ParsesTheTextOfTyer) {
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> year;
    };
    // Leading zeros go before the number is read: "0042" leaves "42", "0-5" leaves "-5", and
    // "0000" leaves nothing and so gives no year. The whole remaining text must be a number, and a
    // value outside 32 bits gives no year instead of being clamped.
    const Case cases[] = {
        {"2004", 2004},
        {"0042", 42},
        {"-5", -5},
        {"+7", 7},
        {"0-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0000", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {" 2004", std::nullopt},
        {"2004 ", std::nullopt},
        {"2004-05-01", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {std::string_view("2004\0"
                          "2005",
                          9),
         std::nullopt},
        {"２００４", std::nullopt}, // full-width digits are not decimal digits here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_year(c.text), c.year) << c.text;
    }
}

TEST(Year, WritesAtLeastFourCharactersPaddedAfterTheSign) {
    struct Case {
        std::int32_t year;
        std::string_view text;
    };
    // The sign counts towards the four characters, so -5 becomes "-005" with two zeros and not
    // three.
    const Case cases[] = {
        {2024, "2024"}, {999, "0999"},    {5, "0005"},      {-5, "-005"},
        {0, "0000"},    {12345, "12345"}, {-1234, "-1234"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(year_text(c.year), c.text) << c.year;
        // Zero cannot make the round trip: it is written as "0000", which parse_year reads as no
        // year.
        if (c.year != 0) {
            EXPECT_EQ(parse_year(year_text(c.year)), c.year);
        }
    }
}

TEST(OrganizeRules, SplitAtTheRulesOccurrenceAndTrim) {
    struct Case {
        std::string_view stem, rule, artist, song;
    };
    // artist_dash_song, artist_space_song and song_pipe_artist split at the first separator;
    // song_dash_artist and song_space_artist split at the last. The stem is not trimmed
    // beforehand, so " Song" splits at its leading space and gives an empty artist, which still
    // counts as success. Trimming the parts afterwards removes the second space of "Artist  Song".
    const Case cases[] = {
        {"Artist - Song - Remix", "artist_dash_song", "Artist", "Song - Remix"},
        {"Artist - Song - Remix", "song_dash_artist", "Remix", "Artist - Song"},
        {"Artist Song Title", "artist_space_song", "Artist", "Song Title"},
        {"Artist Song Title", "song_space_artist", "Title", "Artist Song"},
        {"Artist  Song", "artist_space_song", "Artist", "Song"},
        {" Song", "artist_space_song", "", "Song"},
        {"Song | Artist | x", "song_pipe_artist", "Artist | x", "Song"},
        {"\u3000A\u3000 - \u2003B\u00a0", "artist_dash_song", "A", "B"},
        {"曲名 - 歌手", "song_dash_artist", "歌手", "曲名"},
    };
    for (const auto& c : cases) {
        auto parts = split_by_rule(c.stem, c.rule);
        ASSERT_TRUE(parts) << c.stem;
        EXPECT_EQ(parts->artist, c.artist) << c.stem;
        EXPECT_EQ(parts->song, c.song) << c.stem;
    }
}

TEST(OrganizeRules, RefusalTexts) {
    struct Case {
        std::string_view stem, rule, text;
    };
    // An ideographic space is trimmed as white space but does not separate words for the space
    // rules. Rule names must match exactly, so a capital letter or a trailing space makes the rule
    // unknown.
    const Case cases[] = {
        {"A\u3000B", "artist_space_song", "ファイル名にスペースが含まれていません"},
        {"AB", "song_space_artist", "ファイル名にスペースが含まれていません"},
        {"A-B", "artist_dash_song", "ファイル名に ' - ' が含まれていません"},
        {"A -B", "song_dash_artist", "ファイル名に ' - ' が含まれていません"},
        {"A|B", "song_pipe_artist", "ファイル名に ' | ' が含まれていません"},
        {"A - B", "Artist_Dash_Song", "不明な整理ルールです"},
        {"A - B", "artist_dash_song ", "不明な整理ルールです"},
        {"A - B", "", "不明な整理ルールです"},
    };
    for (const auto& c : cases) {
        auto parts = split_by_rule(c.stem, c.rule);
        ASSERT_FALSE(parts) << c.stem << " " << c.rule;
        EXPECT_EQ(parts.error(), c.text);
    }
}

TEST(OrganizeRules, TrimsEveryWhiteSpaceCharacterOnly) {
    EXPECT_EQ(trim_white_space("\t\n\v\f\r x \u0085\u1680\u2028\u2029\u202f\u205f\u3000"), "x");
    EXPECT_EQ(trim_white_space("\u200b x"), "\u200b x"); // zero-width space is not White_Space
    EXPECT_EQ(trim_white_space("   "), "");
    // An ill-formed byte is neither trimmed nor replaced, and it does not keep the space after it
    // from being removed.
    EXPECT_EQ(trim_white_space("a\xff "), "a\xff");
}

} // namespace
} // namespace brumo::mp3
