// The Mp3Metadata record's JSON form: the writer's exact bytes and every reader message.

#include "mp3/json_text.hpp"
#include "mp3/metadata.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace brumo::mp3 {
namespace {

using nlohmann::json;

// These values are repeated in with_member and in the writer's expected text, so a change here
// must be made in those places too. All optional members are set.
Mp3Metadata full_record() {
    Mp3Metadata r;
    r.path = "/music/Artist/Song.mp3";
    r.filename = "Song.mp3";
    r.title = "Song";
    r.artist = "Artist";
    r.album = "Album";
    r.year = 2004;
    r.duration = 215;
    r.size = 5'000'000;
    r.is_locked = false;
    r.bitrate = 320;
    r.sample_rate = 44100;
    return r;
}

// The object form of full_record() with one member replaced (or removed when `value` is empty).
std::string with_member(std::string_view key, std::string_view value) {
    // nlohmann's default object sorts its keys, so the dumped text lists members in byte order
    // (album, artist, bitrate and so on) and not in the order written here. The reader cases that
    // depend on which failure comes first rely on this.
    json j = json::parse(R"({"path":"/music/Artist/Song.mp3","filename":"Song.mp3","title":"Song",
        "artist":"Artist","album":"Album","year":2004,"duration":215,"size":5000000,
        "is_locked":false,"bitrate":320,"sample_rate":44100})");
    // `value` is JSON text, so a string needs its own quotes: R"("2024")" sets a string and "2024"
    // a number. Removing a member is not the same as passing "null", which keeps the key with a
    // null value.
    if (value.empty()) {
        j.erase(std::string(key));
    } else {
        j[std::string(key)] = json::parse(value);
    }
    return j.dump();
}

// json::parse throws on malformed text, so the cases must be well-formed JSON. It also decides
// whether a number is an integer or a floating point value before the record reader sees it.
std::expected<Mp3Metadata, std::string> read(std::string_view text) {
    return deserialize_mp3_metadata_map(json::parse(text));
}

TEST(RecordWriter, WritesAllElevenMembersInFieldOrderWithoutWhitespace) {
    std::string out;
    serialize_mp3_metadata(full_record(), out);
    EXPECT_EQ(out, R"({"path":"/music/Artist/Song.mp3","filename":"Song.mp3","title":"Song",)"
                   R"("artist":"Artist","album":"Album","year":2004,"duration":215,"size":5000000,)"
                   R"("is_locked":false,"bitrate":320,"sample_rate":44100})");
}

TEST(RecordWriter, WritesAbsentValuesAsNull) {
    // Only the optional members turn into null. `size` is never set here and is written as 0,
    // since it is a plain number.
    Mp3Metadata r;
    r.path = "p";
    r.filename = "";
    r.is_locked = true;
    std::string out;
    serialize_mp3_metadata(r, out);
    EXPECT_EQ(out, R"({"path":"p","filename":"","title":null,"artist":null,"album":null,)"
                   R"("year":null,"duration":null,"size":0,"is_locked":true,"bitrate":null,)"
                   R"("sample_rate":null})");
}

TEST(RecordWriter, WritesExtremeIntegers) {
    Mp3Metadata r;
    r.year = std::numeric_limits<std::int32_t>::min();
    // 18446744073709551615 cannot be held exactly by a double, so a writer that went through
    // floating point would print other digits.
    r.duration = std::numeric_limits<std::uint64_t>::max();
    r.size = std::numeric_limits<std::uint64_t>::max();
    r.bitrate = std::numeric_limits<std::uint32_t>::max();
    // Zero is a present value and must be written as 0, not as null.
    r.sample_rate = 0;
    std::string out;
    serialize_mp3_metadata(r, out);
    EXPECT_EQ(out, R"({"path":"","filename":"","title":null,"artist":null,"album":null,)"
                   R"("year":-2147483648,"duration":18446744073709551615,)"
                   R"("size":18446744073709551615,"is_locked":false,"bitrate":4294967295,)"
                   R"("sample_rate":0})");
}

TEST(RecordWriter, EscapesStringsWithShortFormsAndLeavesTheRest) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f/", "\"\x7f/\""},
        {"日本語の曲", "\"日本語の曲\""},
        {std::string("A\0B", 3), R"("A\u0000B")"},
        // Never produced by the readers, but the answer must still parse.
        {"bad\xff", "\"bad\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_string(c.text), c.json) << c.json;
    }
}

TEST(RecordWriter, EscapesAtEveryPositionOfALongText) {
    // nlohmann's own writer escapes valid UTF-8 the same way and serves as the oracle.
    for (const std::string special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "\xc3\xa9",
                                      "\xe6\x97\xa5", "\xf0\x9f\x8e\xb5"}) {
        // The special character moves from the very start to offset 19 of 24 plain letters, so at
        // least five letters always follow it. This catches mistakes that depend on how much plain
        // text stands before or after the character.
        for (std::size_t at = 0; at < 20; ++at) {
            std::string text(24, 'a');
            text.insert(at, special);
            EXPECT_EQ(json_string(text), json(text).dump()) << at;
        }
    }
}

TEST(RecordWriter, WritesListsAndTheEmptyList) {
    std::string out;
    serialize_mp3_metadata_list({}, out);
    EXPECT_EQ(out, "[]");

    std::vector<Mp3Metadata> two{full_record(), full_record()};
    // Only the second record's path differs from full_record(), so finding "b" at index 1 shows
    // that the order of the list is kept.
    two[1].path = "b";
    auto body = mp3_metadata_list_response(std::move(two));
    ASSERT_TRUE(body);
    const json parsed = json::parse(*body);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["path"], "b");
    std::string one;
    serialize_mp3_metadata(full_record(), one);
    // The two extra characters are the opening bracket and the comma after the first record; the
    // list must hold the same bytes as the single-record writer produces.
    EXPECT_EQ(body->substr(0, one.size() + 2), "[" + one + ",");
}

TEST(RecordRoundTrip, WrittenRecordReadsBackEqual) {
    // This record mixes empty texts with absent ones. An empty title must come back as an empty
    // text and not as absent, and the artist's zero byte must survive the escape and the parse.
    Mp3Metadata sparse;
    sparse.path = "C:/Music/a \"b\".mp3";
    sparse.filename = "";
    sparse.title = "";
    sparse.artist = std::string("A\0B", 3);
    sparse.is_locked = true;
    // The default record also reads back, because the required members are written even when they
    // hold their default values.
    for (const Mp3Metadata& r : {full_record(), sparse, Mp3Metadata{}}) {
        std::string out;
        serialize_mp3_metadata(r, out);
        auto back = read(out);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, r) << out;
    }
}

TEST(RecordReader, ReadsEdgeValues) {
    // The argument is a JSON empty string, two quote characters. A truly empty argument would
    // remove the title instead.
    auto r = read(with_member("title", R"("")"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, std::optional<std::string>(""));

    // A null reads as absent, the same result as leaving the member out.
    r = read(with_member("year", "null"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, std::nullopt);

    r = read(with_member("year", "0"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, std::optional<std::int32_t>(0));

    r = read(with_member("year", "-5"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, std::optional<std::int32_t>(-5));

    // The largest 64-bit value has to stay an integer all the way through; one more would be
    // parsed as floating point and refused.
    r = read(with_member("size", "18446744073709551615"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size, std::numeric_limits<std::uint64_t>::max());

    // Optional members may be left out; extra members are ignored whatever they hold.
    r = read(R"({"path":"p","filename":"f","size":1,"is_locked":true,"Path":5,"zzz":[{}]})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->path, "p");
    EXPECT_EQ(r->title, std::nullopt);
    EXPECT_EQ(r->bitrate, std::nullopt);

    // The parser keeps the last of repeated keys.
    r = read(R"({"path":"first","path":"last","filename":"f","size":1,"is_locked":false})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path, "last");
}

struct ReaderCase {
    std::string json;
    std::string message;
};

TEST(RecordReader, RefusesWithTheExactMessage) {
    // Integers out of range give "invalid value", while floating point numbers give "invalid type"
    // even when whole, so 2e3 is refused as `2000.0`. 18446744073709551616 is 2^64, too big for an
    // integer, so the parser makes it a double and the message shows 18446744073709552000.0. With
    // both `size` and `year` wrong, `size` is reported, as it sorts first. In array form a wrong
    // element is reported before a short length: ["p",5] complains about the 5.
    const ReaderCase cases[] = {
        // Not an object or array.
        {R"("abc")", R"(invalid type: string "abc", expected struct Mp3Metadata)"},
        {"null", "invalid type: null, expected struct Mp3Metadata"},
        {"true", "invalid type: boolean `true`, expected struct Mp3Metadata"},
        {"7", "invalid type: integer `7`, expected struct Mp3Metadata"},
        // Texts.
        {with_member("path", "null"), "invalid type: null, expected a string"},
        {with_member("filename", "5"), "invalid type: integer `5`, expected a string"},
        {with_member("title", "false"), "invalid type: boolean `false`, expected a string"},
        {with_member("artist", "[]"), "invalid type: sequence, expected a string"},
        {with_member("album", "{}"), "invalid type: map, expected a string"},
        // year: i32.
        {with_member("year", "3000000000"), "invalid value: integer `3000000000`, expected i32"},
        {with_member("year", "-2147483649"), "invalid value: integer `-2147483649`, expected i32"},
        {with_member("year", "2024.0"), "invalid type: floating point `2024.0`, expected i32"},
        {with_member("year", "2e3"), "invalid type: floating point `2000.0`, expected i32"},
        {with_member("year", R"("2024")"), R"(invalid type: string "2024", expected i32)"},
        // duration and size: u64.
        {with_member("duration", "-1"), "invalid value: integer `-1`, expected u64"},
        {with_member("duration", "1.5"), "invalid type: floating point `1.5`, expected u64"},
        {with_member("duration", "18446744073709551616"),
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {with_member("size", "null"), "invalid type: null, expected u64"},
        {with_member("size", "-0.0"), "invalid type: floating point `-0.0`, expected u64"},
        {with_member("size", "1e300"),
         "invalid type: floating point `1" + std::string(300, '0') + ".0`, expected u64"},
        {with_member("size", "1e-7"), "invalid type: floating point `0.0000001`, expected u64"},
        // is_locked.
        {with_member("is_locked", "0"), "invalid type: integer `0`, expected a boolean"},
        {with_member("is_locked", "null"), "invalid type: null, expected a boolean"},
        // bitrate and sample_rate: u32.
        {with_member("bitrate", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {with_member("sample_rate", "-1"), "invalid value: integer `-1`, expected u32"},
        {with_member("sample_rate", "0.1"), "invalid type: floating point `0.1`, expected u32"},
        // Missing required fields, checked in field order after the members.
        {with_member("path", ""), "missing field `path`"},
        {with_member("filename", ""), "missing field `filename`"},
        {with_member("size", ""), "missing field `size`"},
        {with_member("is_locked", ""), "missing field `is_locked`"},
        {R"({})", "missing field `path`"},
        {R"({"filename":"f","is_locked":true})", "missing field `path`"},
        // Type failures come while reading, in byte order of the keys, before missing fields.
        {R"({"path":"p","filename":"f","is_locked":true,"year":"x"})",
         R"(invalid type: string "x", expected i32)"},
        {R"({"path":"p","filename":"f","is_locked":true,"year":"x","size":"y"})",
         R"(invalid type: string "y", expected u64)"},
        {R"({"title":1,"album":2})", "invalid type: integer `2`, expected a string"},
        // Descriptions of strings quote and escape like a debug text.
        {with_member("year", R"("a\"b\\c\nd\te\u0000\u001f\u007f日本")"),
         R"(invalid type: string "a\"b\\c\nd\te\0\u{1f}\u{7f}日本", expected i32)"},
        {with_member("year", R"("it's")"), R"(invalid type: string "it's", expected i32)"},
        // Array form.
        {R"([])", "invalid length 0, expected struct Mp3Metadata with 11 elements"},
        {R"(["p","f",null,null,null,null,null,1,true,null])",
         "invalid length 10, expected struct Mp3Metadata with 11 elements"},
        {R"(["p","f",null,null,null,null,null,1,true,null,null,0])",
         "invalid length 12, expected fewer elements in array"},
        {R"(["p",5])", "invalid type: integer `5`, expected a string"},
        {R"(["p","f",null,null,null,null,null,null,true,null,null])",
         "invalid type: null, expected u64"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        // The error may only be read when there is no value, so an accepted record has to end the
        // test here.
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.message) << c.json;
    }
}

TEST(RecordReader, ReadsTheArrayForm) {
    // Array elements are matched by position in the field order of the writer: the null at index 3
    // is the artist, -5 at index 5 the year, and 128 at index 9 the bitrate.
    auto r = read(R"(["p","f","t",null,"a",-5,10,1,true,128,null])");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->path, "p");
    EXPECT_EQ(r->title, std::optional<std::string>("t"));
    EXPECT_EQ(r->artist, std::nullopt);
    EXPECT_EQ(r->year, std::optional<std::int32_t>(-5));
    EXPECT_EQ(r->duration, std::optional<std::uint64_t>(10));
    EXPECT_EQ(r->bitrate, std::optional<std::uint32_t>(128));
    EXPECT_EQ(r->sample_rate, std::nullopt);
}

TEST(RecordFieldIndex, MapsTheElevenKeysExactly) {
    EXPECT_EQ(mp3_metadata_field_index("path"), 0);
    EXPECT_EQ(mp3_metadata_field_index("sample_rate"), 10);
    EXPECT_EQ(mp3_metadata_field_index("is_locked"), 8);
    // An unknown key gives 11, one past the last valid index of 10. The match is exact, so another
    // letter case or a camel-case spelling is unknown too.
    EXPECT_EQ(mp3_metadata_field_index("Path"), 11);
    EXPECT_EQ(mp3_metadata_field_index("sampleRate"), 11);
    EXPECT_EQ(mp3_metadata_field_index(""), 11);
    // Going from index to name and back ties the two lookups together, so a field added or
    // reordered in only one of them fails here.
    for (int i = 0; i < mp3_metadata_field_count; ++i) {
        EXPECT_EQ(mp3_metadata_field_index(mp3_metadata_field_name(i)), i);
    }
}

TEST(JsonDescriptions, DescribeEveryKindOfValue) {
    EXPECT_EQ(describe_json_value(json(nullptr)), "null");
    EXPECT_EQ(describe_json_value(json(false)), "boolean `false`");
    // The smallest signed and the largest unsigned 64-bit values need different integer types, and
    // both must be printed without loss.
    EXPECT_EQ(describe_json_value(json::parse("-9223372036854775808")),
              "integer `-9223372036854775808`");
    EXPECT_EQ(describe_json_value(json::parse("18446744073709551615")),
              "integer `18446744073709551615`");
    // Without a fraction "-0" is parsed as an integer and loses its sign, unlike "-0.0", which
    // stays floating point and is described with the minus.
    EXPECT_EQ(describe_json_value(json::parse("-0")), "integer `0`");
    // Floating point values are printed with enough digits to identify the exact double; rounding
    // this one to 0.3 would describe a different value.
    EXPECT_EQ(describe_json_value(json::parse("0.30000000000000004")),
              "floating point `0.30000000000000004`");
    // Exponents are written out, and a whole number still gets ".0", so the text cannot be taken
    // for an integer.
    EXPECT_EQ(describe_json_value(json::parse("-1.25e2")), "floating point `-125.0`");
    // Arrays and objects are described by kind alone, without their contents.
    EXPECT_EQ(describe_json_value(json::parse("[1]")), "sequence");
    EXPECT_EQ(describe_json_value(json::parse(R"({"a":1})")), "map");
}

} // namespace
} // namespace brumo::mp3
