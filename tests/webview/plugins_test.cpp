// The plug-ins behind the real capability's scopes: window, dialog, opener and fs.
#include "fakes.hpp"
#include "support/temp_dir.hpp"
#include "webview/plugins/dialog.hpp"
#include "webview/plugins/fs.hpp"
#include "webview/plugins/opener.hpp"

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace brumo::test {
namespace {

std::vector<std::unique_ptr<webview::Plugin>> program_plugins() {
    // Filled with push_back because an initializer list would have to copy the unique_ptrs.
    std::vector<std::unique_ptr<webview::Plugin>> plugins;
    plugins.push_back(webview::plugins::opener_init());
    plugins.push_back(webview::plugins::dialog_init());
    auto fs = webview::plugins::fs_init("fs");
    EXPECT_TRUE(fs.has_value());
    plugins.push_back(std::move(*fs));
    return plugins;
}

class PluginTest : public ::testing::Test {
  protected:
    // The fixture is built anew for each test, so recorded calls, open handles and prepared
    // answers never carry over. The handler declines every command of the program's own, which
    // leaves the plug-ins to answer.
    Host host{[](CommandRequest&) { return false; }, program_plugins()};
};

// The one key inside `value` names the unit and its object holds the numbers. The fake window
// records what arrives, so the unit must survive as the `logical` flag: true for the first call,
// false for the second.
TEST_F(PluginTest, SetSizeTakesTheLogicalSizeOfFocusMode) {
    Answer answer =
        host.call("plugin:window|set_size",
                  {{"label", "main"}, {"value", {{"Logical", {{"width", 500}, {"height", 800}}}}}});
    EXPECT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, "null");
    ASSERT_EQ(host.window.sizes.size(), 1u);
    EXPECT_EQ(host.window.sizes[0].width, 500);
    EXPECT_EQ(host.window.sizes[0].height, 800);
    EXPECT_TRUE(host.window.sizes[0].logical);

    host.call("plugin:window|set_size",
              {{"label", "main"}, {"value", {{"Physical", {{"width", 1280}, {"height", 800}}}}}});
    ASSERT_EQ(host.window.sizes.size(), 2u);
    EXPECT_FALSE(host.window.sizes[1].logical);
}

TEST_F(PluginTest, WindowCommandsRefuseBadArguments) {
    struct Case {
        nlohmann::json args;
        std::string text;
    };
    // The last case lacks `value` as well, yet the refusal speaks of `label`: the label is checked
    // first. The middle one has a well-formed label that names no window, which gives a different
    // text from a bad argument.
    for (const Case& c : std::vector<Case>{
             {{{"value", {{"Logical", {{"width", 1}, {"height", 1}}}}}},
              "invalid args `label` for command `set_size`: command set_size missing required key "
              "label"},
             {{{"label", "other"}, {"value", {{"Logical", {{"width", 1}, {"height", 1}}}}}},
              "window not found: other"},
             {{{"label", 5}},
              "invalid args `label` for command `set_size`: invalid type: integer "
              "`5`, expected a string"},
         }) {
        Answer answer = host.call("plugin:window|set_size", c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(text_of(answer), c.text) << c.args;
    }
    // In turn: a width that is a string, a missing height, an unknown unit and a negative width.
    // Only the start of the text is compared, since the reason after it differs from case to case.
    for (const nlohmann::json& value :
         {nlohmann::json{{"Logical", {{"width", "500"}, {"height", 800}}}},
          nlohmann::json{{"Logical", {{"width", 500}}}}, nlohmann::json{{"Inches", {{"width", 5}}}},
          nlohmann::json{{"Logical", {{"width", -5}, {"height", 800}}}}}) {
        Answer answer = host.call("plugin:window|set_size", {{"label", "main"}, {"value", value}});
        EXPECT_FALSE(answer.ok) << value;
        EXPECT_TRUE(text_of(answer).starts_with("invalid args `value` for command `set_size`"))
            << text_of(answer);
    }
    // Covers both loops: no refused call may have reached the window, not even with the half of a
    // size that was readable.
    EXPECT_TRUE(host.window.sizes.empty());
}

// Getters are compared as raw JSON text, so the order of keys counts too: height comes before
// width.
TEST_F(PluginTest, WindowGettersAnswerFromTheWindow) {
    EXPECT_EQ(host.call("plugin:window|inner_size", {{"label", "main"}}).json,
              R"({"height":1080,"width":1920})");
    EXPECT_EQ(host.call("plugin:window|title", {{"label", "main"}}).json, "\"Brumo\"");
    EXPECT_EQ(host.call("plugin:window|is_resizable", {{"label", "main"}}).json, "true");
    EXPECT_EQ(host.call("plugin:window|get_all_windows", {}).json, R"(["main"])");
    EXPECT_TRUE(host.call("plugin:window|center", {{"label", "main"}}).ok);
    EXPECT_EQ(host.window.centred, 1);
    EXPECT_TRUE(host.call("plugin:window|set_position",
                          {{"label", "main"}, {"value", {{"Logical", {{"x", 10}, {"y", 20}}}}}})
                    .ok);
    ASSERT_EQ(host.window.positions.size(), 1u);
    EXPECT_EQ(host.window.positions[0].y, 20);
    EXPECT_EQ(host.call("plugin:app|version", {}).json, "\"0.1.0\"");
}

TEST_F(PluginTest, FolderPickerAnswersAPathOrNull) {
    // The fake hands back `chosen` for each picker call until it is replaced. The shape of the
    // answer follows the request: a bare string when one path is asked for, an array when
    // `multiple` is set.
    host.dialogs.chosen = std::vector<std::string>{"/home/me/Music"};
    Answer picked =
        host.call("plugin:dialog|open", {{"options", {{"directory", true}, {"multiple", false}}}});
    EXPECT_EQ(picked.json, "\"/home/me/Music\"");
    ASSERT_EQ(host.dialogs.opened.size(), 1u);
    EXPECT_TRUE(host.dialogs.opened[0].directory);
    EXPECT_FALSE(host.dialogs.opened[0].multiple);

    host.dialogs.chosen = std::vector<std::string>{"/a.mp3", "/b.mp3"};
    EXPECT_EQ(host.call("plugin:dialog|open", {{"options", {{"multiple", true}}}}).json,
              R"(["/a.mp3","/b.mp3"])");

    // An empty list stands for a dialog closed without a choice. That is a success with null, not
    // an error, and `save` follows the same rule without any options.
    host.dialogs.chosen = std::vector<std::string>{};
    EXPECT_EQ(host.call("plugin:dialog|open", {{"options", {{"directory", true}}}}).json, "null");
    EXPECT_EQ(host.call("plugin:dialog|save", {}).json, "null");

    // A dialog that could not be shown must stay distinct from one that was cancelled, so the call
    // fails and carries the text on unchanged.
    host.dialogs.chosen = std::unexpected(std::string("no display"));
    Answer failed = host.call("plugin:dialog|open", {});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(text_of(failed), "no display");
}

TEST_F(PluginTest, MessageShowsTheTextAndReportsAFailedBox) {
    Answer shown =
        host.call("plugin:dialog|message", {{"message", "JS Error: x"}, {"kind", "error"}});
    EXPECT_TRUE(shown.ok);
    ASSERT_EQ(host.dialogs.messages.size(), 1u);
    EXPECT_EQ(host.dialogs.messages[0].message, "JS Error: x");
    EXPECT_EQ(host.dialogs.messages[0].kind, webview::MessageKind::Error);

    // This call leaves out `kind` and still reaches the box, as the box's own error text shows.
    host.dialogs.message_result = std::unexpected(std::string("cannot show"));
    Answer failed = host.call("plugin:dialog|message", {{"message", "again"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(text_of(failed), "cannot show");

    // The box is still set to fail with "cannot show", so getting the argument error instead
    // proves that the arguments are checked before anything is shown.
    Answer missing = host.call("plugin:dialog|message", {});
    EXPECT_EQ(text_of(missing),
              "invalid args `message` for command `message`: command message missing required key "
              "message");
}

TEST_F(PluginTest, OpenUrlKeepsToTheUrlScope) {
    for (const char* url :
         {"https://example.com/a", "http://example.com", "mailto:a@b.c", "tel:123"}) {
        EXPECT_TRUE(host.call("plugin:opener|open_url", {{"url", url}}).ok) << url;
    }
    EXPECT_EQ(host.opener.urls.size(), 4u);
    // The refusal repeats the address as it was sent.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/"}) {
        Answer refused = host.call("plugin:opener|open_url", {{"url", url}});
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(text_of(refused), std::string("Not allowed to open url ") + url);
    }
    // Still the four admitted addresses: a refused one must not reach the opener before its error
    // is sent.
    EXPECT_EQ(host.opener.urls.size(), 4u);
}

TEST_F(PluginTest, RevealTakesTheListOfPaths) {
    Answer answer = host.call("plugin:opener|reveal_item_in_dir", {{"paths", {"C:/Music/a.mp3"}}});
    EXPECT_TRUE(answer.ok) << answer.json;
    ASSERT_EQ(host.opener.revealed.size(), 1u);
    EXPECT_EQ(host.opener.revealed[0], std::vector<std::string>{"C:/Music/a.mp3"});

    // A bare string is refused rather than taken as a list of one path.
    EXPECT_EQ(text_of(host.call("plugin:opener|reveal_item_in_dir", {{"paths", "/a.mp3"}})),
              "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string "
              "\"/a.mp3\", expected a sequence");
    EXPECT_TRUE(host.call("plugin:opener|open_path", {{"path", "/tmp"}}).ok);
    EXPECT_EQ(host.opener.paths, std::vector<std::string>{"/tmp"});
}

// Follows one file through writing, reading, appending by handle and removal, so each step relies
// on what the one before left on disk.
TEST_F(PluginTest, FileCommandsWithScopesReadWriteAndRemove) {
    TempDir dir;
    std::string file = (dir / "a.bin").string();
    // The bytes include 0 and 255, which would be lost or changed if the data were handled as a C
    // string or as UTF-8 text.
    Answer written =
        host.call("plugin:fs|write_file", {{"path", file}, {"data", {104, 105, 0, 255}}});
    ASSERT_TRUE(written.ok) << written.json;
    EXPECT_EQ(read_file(file), (std::vector<std::uint8_t>{104, 105, 0, 255}));
    EXPECT_EQ(host.call("plugin:fs|read_file", {{"path", file}}).json, "[104,105,0,255]");

    Answer opened = host.call("plugin:fs|open", {{"path", file}, {"options", {{"append", true}}}});
    ASSERT_TRUE(opened.ok) << opened.json;
    // The answer to `open` is the bare handle number, which later calls pass back as `rid`.
    int rid = std::stoi(opened.json);
    // The answer is the number of bytes written, here one.
    EXPECT_EQ(host.call("plugin:fs|write", {{"rid", rid}, {"data", {33}}}).json, "1");
    EXPECT_TRUE(host.call("plugin:resources|close", {{"rid", rid}}).ok);
    // A closed number must be dead: the same call that just succeeded now fails.
    EXPECT_FALSE(host.call("plugin:fs|write", {{"rid", rid}, {"data", {33}}}).ok);
    // Four bytes from write_file and one appended. Without append the size would have stayed at
    // four, and a write after the close would have made it six.
    EXPECT_EQ(read_file(file).size(), 5u);

    EXPECT_TRUE(host.call("plugin:fs|remove", {{"path", file}}).ok);
    EXPECT_FALSE(std::filesystem::exists(file));
    Answer gone = host.call("plugin:fs|read_file", {{"path", file}});
    EXPECT_FALSE(gone.ok);
    // Only the start is compared, because the system's own error text follows the path.
    EXPECT_TRUE(text_of(gone).starts_with("failed to read file at path: " + file)) << gone.json;
}

TEST_F(PluginTest, FileCommandsWithoutAnAllowEntryRefuseEveryPath) {
    // The folder exists, so the refusals come from the scope and not from a failed lookup.
    TempDir dir;
    for (const char* key : {"plugin:fs|exists", "plugin:fs|read_dir", "plugin:fs|mkdir",
                            "plugin:fs|read_text_file"}) {
        Answer refused = host.call(key, {{"path", dir.path().string()}});
        EXPECT_FALSE(refused.ok) << key;
        EXPECT_EQ(text_of(refused), "forbidden path: " + dir.path().string()) << key;
    }
    // read_file does have an allow entry, so this text comes from a separate rule: a relative path
    // is turned down for its form, not as forbidden.
    Answer relative = host.call("plugin:fs|read_file", {{"path", "a.txt"}});
    EXPECT_EQ(text_of(relative), "path must be absolute: a.txt");
}

TEST_F(PluginTest, FileCommandsRunOffTheDeliveringThread) {
    TempDir dir;
    std::string file = (dir / "a.bin").string();
    // Uses the runtime directly, because host.call returns only once there is an answer and would
    // hide the moment before it.
    Pending pending;
    host.runtime->handle_call("plugin:fs|write_file", {{"path", file}, {"data", {1, 2}}},
                              Host::own_page(), pending.reply());
    // A worker answers, so the answer waits for the main loop.
    EXPECT_FALSE(pending.got());
    // An assertion that ends the test, since the answer is read right after it.
    ASSERT_TRUE(host.loop.run_until([&] { return pending.got(); }));
    EXPECT_TRUE(pending.value().ok) << pending.value().json;
    EXPECT_EQ(read_file(file), (std::vector<std::uint8_t>{1, 2}));
}

// Each call may be run by a different worker, so nothing but the plug-in's own ordering keeps 400
// writes to one handle in sequence. The close has to wait its turn as well: run early, it would
// take the handle away from the writes still queued.
TEST_F(PluginTest, WritesToOneOpenFileLandInTheOrderSentAndItsCloseAfterThem) {
    TempDir dir;
    std::string file = (dir / "a.txt").string();
    Answer opened = host.call("plugin:fs|open",
                              {{"path", file}, {"options", {{"write", true}, {"create", true}}}});
    ASSERT_TRUE(opened.ok) << opened.json;
    int rid = std::stoi(opened.json);
    // Reads of other files keep the workers busy a while, so that the calls below queue up
    // behind them.
    std::filesystem::path big = dir / "big.bin";
    write_file(big, std::string_view(""));
    // Growing the empty file gives 4 MiB of zeros without writing them from here.
    std::filesystem::resize_file(big, 4 * 1024 * 1024);
    std::vector<Pending> reads(8);
    for (Pending& read : reads) {
        host.runtime->handle_call("plugin:fs|read_file", {{"path", big.string()}}, Host::own_page(),
                                  read.reply());
    }
    // Sent back to back, as a page does that does not wait for each answer, then the close.
    std::vector<Pending> writes(400);
    std::string expected;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // The comma keeps the numbers apart, so the file must read "0,1,2," and so on up to
        // "399,". A lost, doubled or swapped piece then shows in the text, which a file of equal
        // bytes would hide.
        std::string piece = std::to_string(i) + ",";
        expected += piece;
        host.runtime->handle_call("plugin:fs|write", {{"rid", rid}, {"data", piece}},
                                  Host::own_page(), writes[i].reply());
    }
    Pending closed;
    host.runtime->handle_call("plugin:resources|close", {{"rid", rid}}, Host::own_page(),
                              closed.reply());
    auto all_got = [](const std::vector<Pending>& calls) {
        return std::all_of(calls.begin(), calls.end(), [](const Pending& p) { return p.got(); });
    };
    // The loop must run until every call has answered, reads included, because value() is read for
    // all of them below.
    ASSERT_TRUE(
        host.loop.run_until([&] { return closed.got() && all_got(writes) && all_got(reads); },
                            std::chrono::seconds(60)));
    for (const Pending& read : reads) {
        // Cut to 200 characters because a good answer holds about 8 MiB of text: a digit and a
        // comma for each of 4 Mi bytes.
        EXPECT_TRUE(read.value().ok) << read.value().json.substr(0, 200);
    }
    // Only the first refused write is reported. Once the handle is gone all later ones fail too,
    // and up to 400 messages would bury the cause.
    auto refused =
        std::find_if(writes.begin(), writes.end(), [](const Pending& p) { return !p.value().ok; });
    if (refused != writes.end()) {
        ADD_FAILURE() << "write " << refused - writes.begin() << " of " << writes.size() << ": "
                      << refused->value().json;
    }
    EXPECT_TRUE(closed.value().ok) << closed.value().json;
    // Read after the close was answered, so every write is in the file by now.
    std::vector<std::uint8_t> bytes = read_file(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

// Opens both ends of `fifo` after a while, so that a call that waits for the other end (the
// fault) goes on instead of hanging the test, and tells whether it found such a call there.
class FifoUnblocker {
  public:
    // Waits up to ten seconds to be stopped. When the calls finish in time, the FIFO is never
    // opened and `found_` stays false.
    explicit FifoUnblocker(std::filesystem::path fifo)
        : thread_([fifo, this] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return stop_; })) {
                  // A writer opens only while a reader is there, and a reader sees no end of
                  // the file while a writer is there: a call waiting for either is found.
                  int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  // Opened even when the writer failed, for the opposite case of a call that waits
                  // as a writer. Opening the reading end lets that call go on.
                  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                  char byte;
                  // Opening for writing without waiting fails when there is no reader, so success
                  // means that a reader was there. Otherwise the read decides: 0 is end of file,
                  // so no writer exists, while -1 means that a writer is there but has sent
                  // nothing yet.
                  found_ = writer >= 0 || (reader >= 0 && ::read(reader, &byte, 1) != 0);
                  // Both ends stay open for a moment so that the blocked call can get through its
                  // own open before they close.
                  std::this_thread::sleep_for(std::chrono::seconds(1));
                  ::close(writer);
                  ::close(reader);
              }
          }) {}
    // Also covers a test that leaves early through a failed assertion: destroying a std::thread
    // that is still joinable would end the whole program.
    ~FifoUnblocker() { found_a_waiting_call(); }

    // Stops looking; true when a call was found waiting on the FIFO.
    bool found_a_waiting_call() {
        {
            // The flag is set under the mutex so that the wake-up cannot fall between the thread's
            // check of it and its wait. If the thread is already probing, it holds the mutex and
            // this waits for it to finish.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_all();
        // A second call, such as the destructor's, finds nothing to join and returns the same
        // result. Joining first is also what makes it right to read `found_` without the lock.
        if (thread_.joinable()) {
            thread_.join();
        }
        return found_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    bool found_ = false;
    // Must stay the last member: members are built in the order of declaration, and the thread
    // uses the mutex, the condition and both flags as soon as it starts.
    std::thread thread_;
};

// Opening a FIFO blocks until the other end is opened, and /dev/zero never comes to an end, so one
// such path could hold a worker for good. The kind of file has to be checked without waiting.
TEST_F(PluginTest, FileCommandsOpenOnlyRegularFilesAndFoldersAndNeverWait) {
    TempDir dir;
    std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Declared after `dir`, so it is destroyed first and its thread has ended before the folder
    // goes.
    FifoUnblocker unblocker(fifo);
    struct Case {
        std::string key;
        std::string path;
        nlohmann::json extra;
        std::string what; // the failure's first words
    };
    // The last words follow the step that failed: write_file reports "open file" like `open`
    // itself, while read_file reports "read file".
    for (const Case& c : std::vector<Case>{
             {"plugin:fs|open", fifo.string(), {}, "open file"},
             {"plugin:fs|open", fifo.string(), {{"options", {{"write", true}}}}, "open file"},
             {"plugin:fs|write_file", fifo.string(), {{"data", {1}}}, "open file"},
             {"plugin:fs|read_file", fifo.string(), {}, "read file"},
             {"plugin:fs|open", "/dev/null", {{"options", {{"write", true}}}}, "open file"},
             {"plugin:fs|write_file", "/dev/null", {{"data", {1}}}, "open file"},
             {"plugin:fs|read_file", "/dev/zero", {}, "read file"},
         }) {
        nlohmann::json args = {{"path", c.path}};
        // Cases written with {} hold a JSON null, and update() throws when it is given anything
        // but an object.
        if (c.extra.is_object()) {
            args.update(c.extra);
        }
        Answer answer = host.call(c.key, args);
        EXPECT_FALSE(answer.ok) << c.key << " " << c.path;
        EXPECT_EQ(text_of(answer), "failed to " + c.what + " at path: " + c.path +
                                       " with error: neither a regular file nor a folder")
            << c.key << " " << args;
    }
    EXPECT_FALSE(unblocker.found_a_waiting_call()) << "a call waited for the FIFO's other end";
    // A folder still opens (for reading), and a regular file as before.
    Answer folder = host.call("plugin:fs|open", {{"path", dir.path().string()}});
    EXPECT_TRUE(folder.ok) << folder.json;
    // A folder passes the check of its kind, so the refusal here is the system's own, from the
    // attempt to read it.
    Answer reading = host.call("plugin:fs|read_file", {{"path", dir.path().string()}});
    EXPECT_TRUE(text_of(reading).ends_with("with error: Is a directory (os error 21)"))
        << reading.json;
}

// Checks both sides of the limit: exactly 16 MiB is still sent, and one byte more is refused.
TEST_F(PluginTest, ReadFileSendsAtMostSixteenMiB) {
    TempDir dir;
    constexpr std::uintmax_t bound = 16 * 1024 * 1024;
    std::filesystem::path at_bound = dir / "at-bound.bin", over = dir / "over.bin";
    write_file(at_bound, std::string_view(""));
    write_file(over, std::string_view(""));
    // The added bytes are zeros, so each takes a single digit in the answer, which makes its
    // length predictable.
    std::filesystem::resize_file(at_bound, bound);
    std::filesystem::resize_file(over, bound + 1);

    Answer read = host.call("plugin:fs|read_file", {{"path", at_bound.string()}});
    ASSERT_TRUE(read.ok) << read.json.substr(0, 200);
    // "[0,0,...,0]": one digit and one comma per byte, less the last comma, and the brackets.
    EXPECT_EQ(read.json.size(), 2 * bound + 1);
    EXPECT_TRUE(read.json.starts_with("[0,0,0,"));

    Answer refused = host.call("plugin:fs|read_file", {{"path", over.string()}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(text_of(refused), "failed to read file at path: " + over.string() +
                                    " with error: the file is larger than 16 MiB, the most this "
                                    "host reads through the bridge");
}

TEST_F(PluginTest, RemoveTakesAPathThatNamesALinkAsTheLink) {
    // With a slash or a dot after its name, the system resolves a link to the folder behind it.
    // Removing such a path naively would work on `keep` instead of the link, and with `recursive`
    // would empty it.
    for (const char* form : {"link", "link/", "link/.", "link/./", "link//"}) {
        for (bool recursive : {true, false}) {
            SCOPED_TRACE(std::string(form) + (recursive ? " recursive" : ""));
            // A new folder for every round, because each one removes the link.
            TempDir dir;
            std::filesystem::create_directories(dir / "keep");
            write_file(dir / "keep" / "precious", std::string_view("keep me"));
            std::filesystem::create_directory_symlink(dir / "keep", dir / "link");
            // Joined as text after a trailing separator, so that the ending under test reaches the
            // call exactly as it is written.
            std::string path = (dir.path() / "").string() + form;
            Answer answer = host.call("plugin:fs|remove",
                                      {{"path", path}, {"options", {{"recursive", recursive}}}});
            EXPECT_TRUE(answer.ok) << answer.json;
            // symlink_status looks at the link itself. A plain exists() would follow it, and would
            // call a link gone that is still there but points nowhere.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "link")));
            // The seven bytes of "keep me" are still there.
            EXPECT_EQ(read_file(dir / "keep" / "precious").size(), 7u);
        }
    }
}

TEST_F(PluginTest, RecursiveRemoveNeverFollowsALinkInsideTheFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "keep");
    std::filesystem::create_directories(dir / "doomed" / "deep");
    write_file(dir / "keep" / "precious", std::string_view("keep me"));
    write_file(dir / "doomed" / "deep" / "file", std::string_view("x"));
    // One link to a folder two levels down and one to a file at the top, so both kinds are met
    // during the walk. The links must go while their targets stay.
    std::filesystem::create_directory_symlink(dir / "keep", dir / "doomed" / "deep" / "link");
    std::filesystem::create_symlink(dir / "keep" / "precious", dir / "doomed" / "file-link");
    Answer answer = host.call("plugin:fs|remove", {{"path", (dir / "doomed").string()},
                                                   {"options", {{"recursive", true}}}});
    EXPECT_TRUE(answer.ok) << answer.json;
    EXPECT_FALSE(std::filesystem::exists(dir / "doomed"));
    EXPECT_EQ(read_file(dir / "keep" / "precious").size(), 7u);

    // Failures are reported as they are.
    Answer missing = host.call("plugin:fs|remove", {{"path", (dir / "doomed").string()}});
    EXPECT_EQ(text_of(missing), "failed to remove at path: " + (dir / "doomed").string() +
                                    " with error: No such file or directory (os error 2)");
    // Without `recursive` a folder that holds anything is left alone. The numbers 2 and 39 in
    // these texts are Linux error codes.
    Answer full = host.call("plugin:fs|remove", {{"path", (dir / "keep").string()}});
    EXPECT_EQ(text_of(full), "failed to remove at path: " + (dir / "keep").string() +
                                 " with error: Directory not empty (os error 39)");
}

// Lists this process's open descriptors through Linux's /proc. The listing's own descriptor is
// counted as well, so only the difference between two calls means anything.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The limit counts handles and not files: all 64 belong to the same path.
TEST_F(PluginTest, APageHoldsAtMostSixtyFourOpenFiles) {
    TempDir dir;
    std::string file = (dir / "a.txt").string();
    write_file(file, std::string_view(""));
    std::vector<int> rids;
    for (int i = 0; i < 64; ++i) {
        Answer opened = host.call("plugin:fs|open", {{"path", file}});
        ASSERT_TRUE(opened.ok) << i << " " << opened.json;
        rids.push_back(std::stoi(opened.json));
    }
    // Measured with the page at its limit, so that the refused open is the only thing between the
    // two counts.
    std::size_t before = open_descriptors();
    Answer refused = host.call("plugin:fs|open", {{"path", file}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(text_of(refused), "this page holds 64 open handles, the most it may: close one "
                                "with plugin:resources|close first");
    EXPECT_EQ(open_descriptors(), before) << "the refused call kept a descriptor";
    // Closing one handle frees exactly the place that the next open needs.
    EXPECT_TRUE(host.call("plugin:resources|close", {{"rid", rids.back()}}).ok);
    EXPECT_TRUE(host.call("plugin:fs|open", {{"path", file}}).ok);
}

// One call straight to a plug-in with scopes of the test's choosing (the shipped capability
// admits every path, which would hide what a narrower scope must refuse).
Answer call_scoped(webview::Plugin& plugin, const std::string& key, nlohmann::json args,
                   acl::CallScope scope) {
    Pending pending;
    // The command is what follows the bar: "plugin:fs|read_file" gives "read_file".
    plugin.invoke(webview::PluginCall{key, key.substr(key.find('|') + 1), std::move(args),
                                      std::move(scope), "main", "main", pending.reply()});
    return pending.got() ? pending.value() : Answer{false, "\"no answer\""};
}

acl::CallScope allow_below(const std::filesystem::path& folder) {
    acl::CallScope scope;
    scope.command.allow = {{{"path", (folder / "**").string()}}};
    return scope;
}

TEST(PathScopes, APathOpensTheFileThatWasAdmitted) {
    TempDir dir;
    std::filesystem::path music = dir / "music";
    std::filesystem::create_directories(music);
    std::filesystem::create_directories(dir / "other" / "deep");
    write_file(music / "a.txt", std::string_view("inside"));
    write_file(dir / "other" / "secret.txt", std::string_view("outside"));
    // A name with a backslash in it lies beside the music folder, not in it.
    write_file(dir / "music\\secret.txt", std::string_view("outside"));
    // The link leads to other/deep, so the system takes music/link/.. to be `other`. Folding the
    // ".." as text would give `music` instead.
    std::filesystem::create_directory_symlink(dir / "other" / "deep", music / "link");

    auto fs = webview::plugins::fs_init("fs");
    ASSERT_TRUE(fs.has_value());
    auto opener = webview::plugins::opener_init();
    FakeOpener desktop;
    webview::ResourceTable resources;
    // Only the opener and the handle table are supplied, as these plug-ins need no window or
    // dialogs here. Both must be set up before the first invoke.
    webview::Services services{nullptr, nullptr, &desktop, nullptr, &resources};
    ASSERT_TRUE((*fs)->setup(services).has_value());
    ASSERT_TRUE(opener->setup(services).has_value());

    // Shows that the scope does admit a plain path, so the refusals below are not those of a scope
    // that refuses everything.
    Answer inside = call_scoped(**fs, "plugin:fs|read_file", {{"path", (music / "a.txt").string()}},
                                allow_below(music));
    EXPECT_TRUE(inside.ok) << inside.json;
    // Both read as "<music>/secret.txt" to the pattern, but the system opens a file outside.
    for (const std::string& path :
         {(music / "link" / ".." / "secret.txt").string(), (dir / "music\\secret.txt").string()}) {
        // Each path goes through reading, writing, opening and revealing, because every one of
        // these commands has to make the same decision about it.
        Answer read =
            call_scoped(**fs, "plugin:fs|read_file", {{"path", path}}, allow_below(music));
        EXPECT_FALSE(read.ok) << path << " -> " << read.json;
        EXPECT_EQ(text_of(read), "forbidden path: " + path);
        Answer written = call_scoped(**fs, "plugin:fs|write_file", {{"path", path}, {"data", {1}}},
                                     allow_below(music));
        EXPECT_EQ(text_of(written), "forbidden path: " + path);
        for (const char* key : {"plugin:opener|open_path", "plugin:opener|reveal_item_in_dir"}) {
            // open_path takes one path, while reveal_item_in_dir takes a list.
            nlohmann::json args = std::string_view(key).ends_with("open_path")
                                      ? nlohmann::json{{"path", path}}
                                      : nlohmann::json{{"paths", {path}}};
            Answer opened = call_scoped(*opener, key, args, allow_below(music));
            EXPECT_EQ(text_of(opened), "Not allowed to open path " + path) << key;
        }
    }
    // "outside" has seven bytes, and a write that got through would have left one.
    EXPECT_EQ(read_file(dir / "other" / "secret.txt").size(), 7u);
    EXPECT_TRUE(desktop.paths.empty());
    EXPECT_TRUE(desktop.revealed.empty());
}

TEST_F(PluginTest, OpenerRunsNoProgramThePageNames) {
    // The scopes admit addresses and paths, not programs to hand them to.
    Answer url =
        host.call("plugin:opener|open_url", {{"url", "https://example.com/"}, {"with", "sh"}});
    EXPECT_FALSE(url.ok);
    EXPECT_EQ(text_of(url), "Not allowed to open url https://example.com/ with sh");
    Answer path = host.call("plugin:opener|open_path", {{"path", "/tmp/run.sh"}, {"with", "sh"}});
    EXPECT_FALSE(path.ok);
    EXPECT_EQ(text_of(path), "Not allowed to open path /tmp/run.sh with sh");
    // Checked before the call below, which is meant to get through.
    EXPECT_TRUE(host.opener.urls.empty());
    EXPECT_TRUE(host.opener.paths.empty());
    // Without a program (or with null) the system's default handler opens them.
    EXPECT_TRUE(
        host.call("plugin:opener|open_url", {{"url", "https://example.com/"}, {"with", nullptr}})
            .ok);
    EXPECT_EQ(host.opener.urls, std::vector<std::string>{"https://example.com/"});
}

TEST(PluginBuilder, RefusesNamesThatAreNotPluginNames) {
    // The bar would split a command key in the wrong place. `window` and `app` are well formed,
    // but commands under those names are already answered without any plug-in being registered for
    // them.
    for (const char* name : {"", "File System", "-fs", "FS", "fs|x", "window", "app"}) {
        auto built = webview::PluginBuilder(name).build();
        EXPECT_FALSE(built.has_value()) << name;
    }
    EXPECT_TRUE(webview::PluginBuilder("fs").build().has_value());
    EXPECT_TRUE(webview::PluginBuilder("my-plugin2").build().has_value());
    // fs_init goes through the same check, which is why its result has to be unwrapped where the
    // other two init calls return a plug-in directly.
    EXPECT_FALSE(webview::plugins::fs_init("File System").has_value());
}

// Reports success without doing anything, so a failed run can only come from the Builder.
class NullBackend final : public webview::Backend {
  public:
    std::expected<void, std::string> run(webview::AppSpec, Context) override { return {}; }
};

TEST(Builder, RefusesTwoPluginsOfOneName) {
    webview::Builder builder(std::make_unique<NullBackend>());
    // The names are compared at run(): plugin() itself gives no error for the second one.
    builder.plugin(webview::plugins::dialog_init());
    builder.plugin(webview::plugins::dialog_init());
    auto ran = builder.run(Context{});
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error(), "plugin `dialog` is registered twice");
}

} // namespace
} // namespace brumo::test
