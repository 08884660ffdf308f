// The command router: name matching, argument texts, answers and the log_to_file arm.

#include "lib/panic.hpp"
#include "lib/router.hpp"
#include "log/crash_log.hpp"
#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace brumo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends hand-built requests to the command router and checks three things: whether the router
// claimed the name, the answer it gave, and what reached the log. The helper send() wraps a
// payload together with a Resolver that records into an Answer, and call() adds JSON parsing plus
// the demand for a handled command with exactly one answer. Answers are read as soon as the
// handler returns, so the tests rely on commands answering before that. Tests that look at files
// or log entries use the fixture's own folders.
struct Answer {
    int calls = 0;
    bool ok = false;
    std::string json;
};

// Sends one request; `handled` is what the router returned.
Answer send(std::string name, Payload payload, bool* handled = nullptr, bool call_once = false) {
    Answer a;
    // The lambda refers to the local `a`, so the resolver must not fire after send() has returned.
    // Counting the calls, not just noting one, lets a test see both a missing and a doubled
    // answer.
    CommandRequest request{std::move(name), std::move(payload),
                           Resolver([&a](bool ok, std::string j) {
                               ++a.calls;
                               a.ok = ok;
                               a.json = std::move(j);
                           })};
    // The one-shot entry consumes the request, while the other works on the caller's object, which
    // stays alive until the end of send().
    const bool h =
        call_once ? invoke_handler_call_once(std::move(request)) : invoke_handler(request);
    if (handled != nullptr) {
        *handled = h;
    }
    return a;
}

// For commands the router knows. The text must be valid JSON, since json::parse throws otherwise.
// The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
// after a failed check the caller still gets the Answer.
Answer call(std::string name, std::string_view args_json) {
    bool handled = false;
    Answer a = send(std::move(name), Payload{json::parse(args_json)}, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(a.calls, 1);
    return a;
}

class RouterTest : public ::testing::Test {
  protected:
    test::LogFolder logs;
    test::TempDir music;
};

TEST_F(RouterTest, UnknownNamesAreLeftToTheCallerUntouched) {
    // Near misses in letter case, surrounding spaces, a trailing newline, a dropped last letter
    // and a changed last letter: a name matches only as a whole, byte for byte. The empty name is
    // no command either.
    for (const char* name : {"", "Delete_mp3", "delete_mp3 ", " delete_mp3", "delete_mp",
                             "DELETE_MP3", "get_mp3_metadatA", "plugin:dialog|open",
                             "log_to_file\n", "rename_mp3_filf", "unknown_command_x"}) {
        // Starts as the opposite of the expected value, so false can only have come from the
        // router.
        bool handled = true;
        const Answer a = send(name, Payload{json::object({{"path", "x"}})}, &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_EQ(a.calls, 0) << name;
    }
    EXPECT_EQ(command_not_found_text("nope"), "Command nope not found");
    EXPECT_EQ(logs.log(), "");
}

TEST_F(RouterTest, ArgumentRefusalsHaveTheExactTexts) {
    struct Case {
        std::string name, args, error;
    };
    // Keys are compared with their case, so `dirpath` leaves `dirPath` missing, and an array
    // holding "path" has no keys at all. A key that is present with null is a type error, not a
    // missing key. For {"rule":true} the missing `path` is reported although `rule` has the wrong
    // type, because the arguments are read in order.
    const Case cases[] = {
        {"get_mp3_metadata", R"({"dirPath":5})",
         "invalid args `dirPath` for command `get_mp3_metadata`: invalid type: integer `5`, "
         "expected a string"},
        {"get_mp3_metadata", R"({"dirpath":"/x"})",
         "invalid args `dirPath` for command `get_mp3_metadata`: command get_mp3_metadata missing "
         "required key dirPath"},
        {"delete_mp3", R"({})",
         "invalid args `path` for command `delete_mp3`: command delete_mp3 missing required key "
         "path"},
        {"delete_mp3", R"(["path"])",
         "invalid args `path` for command `delete_mp3`: command delete_mp3 missing required key "
         "path"},
        {"delete_mp3", R"({"path":null})",
         "invalid args `path` for command `delete_mp3`: invalid type: null, expected a string"},
        {"get_mp3_artwork", R"({"path":["a"]})",
         "invalid args `path` for command `get_mp3_artwork`: invalid type: sequence, expected a "
         "string"},
        {"read_audio_file", R"({"path":{"a":1}})",
         "invalid args `path` for command `read_audio_file`: invalid type: map, expected a string"},
        {"organize_mp3", R"({"path":"/x.mp3","rule":2.5})",
         "invalid args `rule` for command `organize_mp3`: invalid type: floating point `2.5`, "
         "expected a string"},
        {"organize_mp3", R"({"rule":true})",
         "invalid args `path` for command `organize_mp3`: command organize_mp3 missing required "
         "key path"},
        {"rename_mp3_file", R"({"path":"/x.mp3","newname":"y"})",
         "invalid args `newName` for command `rename_mp3_file`: command rename_mp3_file missing "
         "required key newName"},
        {"log_to_file", R"({"msg":false})",
         "invalid args `msg` for command `log_to_file`: invalid type: boolean `false`, expected "
         "a string"},
        {"update_mp3_metadata", R"({})",
         "invalid args `path` for command `update_mp3_metadata`: command update_mp3_metadata "
         "missing required key path"},
        {"update_mp3_metadata", R"({"path":"/x.mp3"})",
         "invalid args `metadata` for command `update_mp3_metadata`: command update_mp3_metadata "
         "missing required key metadata"},
        {"update_mp3_metadata", R"({"path":"/x.mp3","metadata":"x"})",
         "invalid args `metadata` for command `update_mp3_metadata`: invalid type: string \"x\", "
         "expected struct Mp3Metadata"},
        {"update_mp3_metadata", R"({"path":"/x.mp3","metadata":null})",
         "invalid args `metadata` for command `update_mp3_metadata`: invalid type: null, expected "
         "struct Mp3Metadata"},
        {"update_mp3_metadata", R"({"path":"/x.mp3","metadata":{"path":"p","filename":"f"}})",
         "invalid args `metadata` for command `update_mp3_metadata`: missing field `size`"},
        // The first argument is read first; the second is then not examined.
        {"update_mp3_metadata", R"({"path":1,"metadata":"x"})",
         "invalid args `path` for command `update_mp3_metadata`: invalid type: integer `1`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        const Answer a = call(c.name, c.args);
        EXPECT_FALSE(a.ok) << c.args;
        // Compared after parsing, because the answer is a JSON string in which quotes, as around
        // "x" in the metadata case, are escaped.
        EXPECT_EQ(json::parse(a.json), json(c.error)) << c.args;
    }
    // No body ran, so nothing was logged.
    EXPECT_EQ(logs.log(), "");
}

// Raw bytes have no keys to look up, so the refusal names `path`, the first of the two arguments,
// and never gets to `newName`. It still counts as handled: the name matched and an answer was
// sent.
TEST_F(RouterTest, BytesPayloadIsRefusedForTheFirstKey) {
    bool handled = false;
    const Answer a = send("rename_mp3_file", Payload{std::vector<std::uint8_t>{1, 2}}, &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(json::parse(a.json),
              "invalid args `path` for command `rename_mp3_file`: command rename_mp3_file expected "
              "a value for key path but the IPC call used a bytes payload");
}

// Line breaks inside the message are kept, so one entry may span several lines. The unknown key
// `extra` is ignored, and an empty message still gives an entry with only the prefix.
TEST_F(RouterTest, LogToFileWritesOneEntryAndAnswersNull) {
    Answer a = call("log_to_file", R"({"msg":"JS Error: x\n  at y","extra":[1]})");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.json, "null");
    a = call("log_to_file", R"({"msg":""})");
    EXPECT_EQ(a.json, "null");
    EXPECT_EQ(logs.log(), "FRONTEND: JS Error: x\n  at y\nFRONTEND: \n");
}

// One file is carried through all the commands, so the order matters: "Artist - Song.mp3" becomes
// Artist/Song.mp3, then Artist/改名.mp3, and is then deleted. Each step needs the path left by the
// one before.
TEST_F(RouterTest, SuccessValuesAreWrittenAsJson) {
    test::write_file(music / "Artist - Song.mp3", test::mpeg_audio({.frames = 10}));
    const std::string dir = music.path().string();

    Answer a = call("get_mp3_metadata", json({{"dirPath", dir}, {"ignored", nullptr}}).dump());
    ASSERT_TRUE(a.ok) << a.json;
    const json list = json::parse(a.json);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["filename"], "Artist - Song.mp3");
    EXPECT_EQ(list[0]["title"], nullptr);
    // Values the file lacks are written as null, not left out, so a record without tags has all 11
    // keys.
    EXPECT_EQ(list[0].size(), 11u);

    a = call("get_mp3_artwork", json({{"path", dir + "/Artist - Song.mp3"}}).dump());
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.json, "null");

    // Artist, album and the other optional fields may be absent. The file is chosen by the outer
    // `path`; the `path` and `filename` inside the record neither redirect nor rename, as the next
    // step still finds the file under its old name.
    a = call("update_mp3_metadata", json({{"path", dir + "/Artist - Song.mp3"},
                                          {"metadata",
                                           {{"path", "ignored"},
                                            {"filename", "f"},
                                            {"title", "T \"1\""},
                                            {"size", 0},
                                            {"is_locked", false}}}})
                                        .dump());
    EXPECT_TRUE(a.ok) << a.json;
    EXPECT_EQ(a.json, "null");

    // The rule splits the file name at the dash and does not use the title just written to the
    // tag.
    a = call("organize_mp3",
             json({{"path", dir + "/Artist - Song.mp3"}, {"rule", "artist_dash_song"}}).dump());
    ASSERT_TRUE(a.ok) << a.json;
    EXPECT_EQ(json::parse(a.json), test::display_joined(dir, {"Artist", "Song.mp3"}));

    // The new name is given without an extension; the result keeps .mp3.
    a = call("rename_mp3_file",
             json({{"path", dir + "/Artist/Song.mp3"}, {"newName", "改名"}}).dump());
    ASSERT_TRUE(a.ok) << a.json;
    EXPECT_EQ(json::parse(a.json), test::display_joined(dir + "/Artist", {"改名.mp3"}));

    a = call("read_audio_file", json({{"path", dir + "/Artist/改名.mp3"}}).dump());
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(json::parse(a.json).is_string());

    a = call("delete_mp3", json({{"path", dir + "/Artist/改名.mp3"}}).dump());
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.json, "null");
    EXPECT_FALSE(fs::exists(music / "Artist" / test::u8path("改名.mp3")));

    a = call("get_mp3_metadata", json({{"dirPath", dir}}).dump());
    EXPECT_EQ(a.json, "[]");
}

TEST_F(RouterTest, BodyFailuresAreSentAsPlainJsonStrings) {
    const std::string missing = (music / "missing").string();
    Answer a = call("get_mp3_metadata", json({{"dirPath", missing}}).dump());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.json, json("The directory does not exist: " + missing).dump());

    // The file does not exist either, but the unknown rule is what gets reported, so the rule is
    // checked before the missing file matters.
    a = call("organize_mp3", json({{"path", missing + ".mp3"}, {"rule", "nope"}}).dump());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.json, "\"不明な整理ルールです\"");

    // The one-shot entry behaves the same.
    bool handled = false;
    a = send("delete_mp3", Payload{json({{"path", missing}})}, &handled, /*call_once=*/true);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(json::parse(a.json),
              "ファイル削除失敗: " + test::os_error_text(ENOENT, test::win::file_not_found));
}

// The first answer wins: the reject after the resolve is dropped without reaching the callback, so
// a late failure cannot overwrite a result already sent.
TEST(RouterResolver, AnswersOnlyOnce) {
    int calls = 0;
    Resolver r([&](bool, std::string) { ++calls; });
    r.resolve("null");
    r.reject("\"x\"");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.answered());
}

// A panic on the command's path (here in the answer) is not the router's to catch: it leaves
// invoke_handler for the bridge, with no second log entry and no second answer.
TEST_F(RouterTest, APanicLeavesTheRouterWithOneLogEntryAndNoSecondAnswer) {
    // The hook outlives the test unless put back, so the previous one is kept for restoring below.
    PanicHook previous = set_panic_hook(
        [](const PanicInfo& info) { append_crash_log("PANIC: " + panic_description(info)); });
    int answers = 0;
    CommandRequest request{"log_to_file", Payload{json{{"msg", "x"}}},
                           Resolver([&answers](bool, std::string) {
                               // Counted before the panic, so an attempt to answer again would
                               // show up as 2.
                               ++answers;
                               panic("answer lost");
                           })};
    // EXPECT, not ASSERT: a fatal failure would leave the test here and skip restoring the hook.
    EXPECT_THROW(invoke_handler(request), PanicUnwind);
    set_panic_hook(previous);
    EXPECT_EQ(answers, 1);
    const std::string log = logs.log();
    // "FRONTEND: x" and its line break are 12 characters. The entry comes first because the body
    // logs before it answers.
    EXPECT_EQ(log.substr(0, 12), "FRONTEND: x\n");
    // First and last position agree when there is a single entry, but also when there is none; the
    // check for the panic text below rules out the second case.
    EXPECT_EQ(log.find("PANIC: "), log.rfind("PANIC: ")) << log;
    EXPECT_NE(log.find(":\nanswer lost\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("failed"), std::string::npos) << log;
}

} // namespace
} // namespace brumo
