// brumo-invoke, and through it the commands as an unprivileged user: locked files and folders
// that cannot be listed (root reads everything, so these checks run as nobody).

#include "support/mp3_fixture.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace brumo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::shell_quote;

int invoke(const std::string& command, const std::string& args, std::string* out,
           bool as_nobody = false, const std::string& tmpdir = "") {
    std::string line = std::string(BRUMO_INVOKE_PATH) + " " + shell_quote(command);
    if (!args.empty()) {
        line += " " + shell_quote(args);
    }
    line += " 2>/dev/null";
    if (!tmpdir.empty()) {
        line = "env TMPDIR=" + shell_quote(tmpdir) + " " + line;
    }
    return as_nobody ? test::run_as_nobody(line, out) : test::run_command(line, out);
}

TEST(BrumoInvoke, ExitCodesAndOutputs) {
    test::LogFolder logs;
    test::TempDir dir;
    std::string out;
    EXPECT_EQ(invoke("log_to_file", R"({"msg":"hello"})", &out, false, logs.path()), 0);
    EXPECT_EQ(out, "null\n");
    EXPECT_EQ(logs.log(), "FRONTEND: hello\n");

    out.clear();
    EXPECT_EQ(invoke("get_mp3_metadata", json({{"dirPath", dir.path().string()}}).dump(), &out,
                     false, logs.path()),
              0);
    EXPECT_EQ(out, "[]\n");

    out.clear();
    EXPECT_EQ(invoke("delete_mp3", "{}", &out), 1);
    EXPECT_EQ(out, "\"invalid args `path` for command `delete_mp3`: command delete_mp3 missing "
                   "required key path\"\n");

    out.clear();
    EXPECT_EQ(
        invoke("get_mp3_metadata", R"({"dirPath":"/no/such/folder"})", &out, false, logs.path()),
        1);
    EXPECT_EQ(out, "\"The directory does not exist: /no/such/folder\"\n");

    // The access check runs first, as for the page of the window "main": a key the capability
    // does not admit never reaches the router.
    out.clear();
    EXPECT_EQ(invoke("Delete_mp3", "{}", &out), 1);
    EXPECT_EQ(out, "\"Command Delete_mp3 not allowed by ACL\"\n");

    // An admitted key that is no own command is not served here.
    out.clear();
    EXPECT_EQ(invoke("plugin:app|version", "{}", &out), 2);
    EXPECT_EQ(out, "Command plugin:app|version not found\n");

    out.clear();
    EXPECT_EQ(invoke("delete_mp3", "{not json", &out), 64);
    EXPECT_EQ(out, "");

    // Refused as the page's message would be: arguments one level below the message object.
    const auto nested = [](int levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    out.clear();
    EXPECT_EQ(invoke("delete_mp3", R"({"path":)" + nested(127) + "}", &out), 1);
    EXPECT_EQ(out, "\"invalid bridge message: arrays and objects nest deeper than 128 levels\"\n");
    out.clear();
    EXPECT_EQ(invoke("delete_mp3", R"({"path":)" + nested(126) + "}", &out), 1);
    EXPECT_EQ(out, "\"invalid args `path` for command `delete_mp3`: invalid type: sequence, "
                   "expected a string\"\n");
}

class AsNobody : public ::testing::Test {
  protected:
    void SetUp() override {
        BRUMO_REQUIRE_RUN_AS_NOBODY();
        // nobody must reach the folder: open it up from the temporary folder down.
        fs::permissions(music.path(), fs::perms::all);
        fs::permissions(logs.path(), fs::perms::all);
    }
    test::LogFolder logs;
    test::TempDir music;
};

TEST_F(AsNobody, LockedFileKeepsSizeOnlyAndUnlistableFolderIsSkipped) {
    const auto tagged = test::concat(test::id3v2_tag(4, {test::text_frame("TIT2", "t")}),
                                     test::mpeg_audio({.frames = 50}));
    test::write_file(music / "open.mp3", tagged);
    test::write_file(music / "locked.mp3", tagged);
    fs::permissions(music / "open.mp3", fs::perms::owner_all | fs::perms::others_read);
    fs::permissions(music / "locked.mp3", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(music / "closed");
    test::write_file(music / "closed" / "hidden.mp3", tagged);
    fs::permissions(music / "closed", fs::perms::owner_all);
    // The walk goes on past the folder it cannot list, into the next one and below.
    fs::create_directories(music / "readable" / "deeper");
    test::write_file(music / "readable" / "deeper" / "deep.mp3", tagged);

    std::string out;
    ASSERT_EQ(invoke("get_mp3_metadata", json({{"dirPath", music.path().string()}}).dump(), &out,
                     true, logs.path()),
              0)
        << out;
    const json list = json::parse(out);
    ASSERT_EQ(list.size(), 3u) << out;
    const std::string root = fs::canonical(music.path()).string();
    std::set<std::string> paths;
    for (const auto& r : list) {
        paths.insert(r["path"].get<std::string>());
        if (r["filename"] == "locked.mp3") {
            EXPECT_EQ(r["path"], root + "/locked.mp3");
            EXPECT_EQ(r["is_locked"], true);
            EXPECT_EQ(r["size"], tagged.size());
            for (const char* key :
                 {"title", "artist", "album", "year", "duration", "bitrate", "sample_rate"}) {
                EXPECT_TRUE(r[key].is_null()) << key;
            }
        } else {
            EXPECT_EQ(r["is_locked"], false);
            EXPECT_EQ(r["title"], "t");
            EXPECT_EQ(r["bitrate"], 128);
        }
    }
    EXPECT_EQ(paths, (std::set<std::string>{root + "/locked.mp3", root + "/open.mp3",
                                            root + "/readable/deeper/deep.mp3"}));

    // A music folder that cannot be listed gives an empty list, not an error.
    out.clear();
    EXPECT_EQ(invoke("get_mp3_metadata", json({{"dirPath", (music / "closed").string()}}).dump(),
                     &out, true, logs.path()),
              0);
    EXPECT_EQ(out, "[]\n");
}

TEST_F(AsNobody, LockedFileHasNoArtworkAndCannotBeRead) {
    const auto tagged = test::id3v2_tag(4, {test::picture_frame("image/png", 3, "", {1, 2, 3})});
    test::write_file(music / "locked.mp3", tagged);
    fs::permissions(music / "locked.mp3", fs::perms::owner_read | fs::perms::owner_write);
    const std::string args = json({{"path", (music / "locked.mp3").string()}}).dump();
    std::string out;
    EXPECT_EQ(invoke("get_mp3_artwork", args, &out, true, logs.path()), 0);
    EXPECT_EQ(out, "null\n");
    out.clear();
    EXPECT_EQ(invoke("read_audio_file", args, &out, true, logs.path()), 1);
    EXPECT_EQ(out, "\"ファイル読み込み失敗: Permission denied (os error 13)\"\n");
    // Neither command changes anything, and the file is still there for root.
    EXPECT_EQ(test::read_file(music / "locked.mp3"), tagged);
}

TEST_F(AsNobody, UnwritableLogIsIgnoredAndTheCallStillAnswers) {
    test::write_file(logs.path() / "brumo_crash_log.txt", "kept\n");
    fs::permissions(logs.path() / "brumo_crash_log.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    std::string out;
    EXPECT_EQ(invoke("log_to_file", R"({"msg":"lost"})", &out, true, logs.path()), 0);
    EXPECT_EQ(out, "null\n");
    EXPECT_EQ(logs.log(), "kept\n");
}

} // namespace
} // namespace brumo
