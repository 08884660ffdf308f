// The real program in a real window: each test starts Brumo on a private Xvfb under its own
// session bus, with HOME and TMPDIR in a fresh folder, and looks at what a user (and the
// diagnostics log) would see. The test build (brumo-testing) is the same program with a remote
// control on standard input and switches that force a failed start.
#include "child_process.hpp"
#include "support/temp_dir.hpp"
#include "x_server.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

namespace brumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the program as a child process on a private X display and judges it by four things: its
// output lines, its exit code, the log in its TMPDIR and values read out of its page. WindowTest
// prepares the folders and the display, and a Brumo object builds the environment, starts the
// process and matches each request to its answer by a number. Tests that talk to the page wait for
// "TEST-CONTROL READY", then for page_ready(), and then call value() or eval(). The entries below
// are the whole log of an undisturbed start, and many tests compare the full log with them, so one
// extra entry fails those tests.
const std::string startup_entries = "--- BRUMO STARTUP ---\n"
                                    "BRUMO_DEBUG: run() has started\n"
                                    "BRUMO_DEBUG: Context generated\n"
                                    "BRUMO_DEBUG: App setup complete\n";

// The pictures go to the build tree and not to the test's temporary folder, so they can still be
// looked at after the run. An existing folder is no error, so each caller may ask again.
fs::path screenshot_dir() {
    fs::path dir = fs::path(BRUMO_BINARY_DIR) / "window-screenshots";
    fs::create_directories(dir);
    return dir;
}

// A file that cannot be opened gives an empty string, since the stream iterator is at its end at
// once. The polling loops rely on this: they read the log or the bus record before the other
// process has created it. Binary mode keeps the bytes exactly as written.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit stereo WAV of a quiet tone, for lame.
void write_wav(const fs::path& path, int seconds) {
    // A frame is one sample for each of the two channels, 4 bytes in all. For 2 seconds that is
    // 88200 frames and 352800 bytes of sound. The sizes are 32-bit, so the length must stay below
    // about 24000 seconds.
    const std::uint32_t rate = 44100, frames = rate * static_cast<std::uint32_t>(seconds);
    std::vector<std::uint8_t> bytes;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order is: 44100 (0xAC44) is written as 44 AC 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](std::string_view t) {
        for (char c : t) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
    };
    tag("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 8 + 16 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples. Two seconds give 352836.
    u32(36 + frames * 4);
    tag("WAVE");
    tag("fmt ");
    // Length of the format chunk's body, the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    // Adding a field means changing this and the 36 above.
    u32(16);
    u16(1);        // PCM
    u16(2);        // channels
    u32(rate);     // sample rate
    u32(rate * 4); // byte rate
    u16(4);        // block align
    u16(16);       // bits per sample
    tag("data");
    u32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A square wave that changes sign every 50 frames. One period is 100 frames, so at 44100
        // frames a second the tone is 441 Hz. The level of 6000 is under a fifth of the 16-bit
        // maximum of 32767.
        auto v = static_cast<std::int16_t>(6000 * ((i / 50) % 2 == 0 ? 1 : -1));
        // The cast keeps the bit pattern, so -6000 is stored as 0xE890, its two's complement form.
        // The same value is written twice, for left and right.
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v));
    }
    write_file(path, bytes);
}

// Makes one shell word of any text. Inside single quotes the shell takes every character literally
// except the quote itself, so each quote closes the word, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. The spaces in "Alpha - One.mp3" need this.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Two real MP3 files (lame), tagged by mid3v2.
void make_library(const fs::path& music, const fs::path& scratch) {
    fs::create_directories(music);
    fs::path wav = scratch / "tone.wav";
    write_wav(wav, 2);
    struct Song {
        const char* file;
        const char* title;
        const char* artist;
    };
    // The second song has Japanese tags, so a reader that mishandles text beyond ASCII shows up in
    // the titles compared later. Both file names stay ASCII but hold spaces, which the reveal test
    // needs for its percent-encoded URI.
    for (Song song :
         {Song{"Alpha - One.mp3", "One", "Alpha"}, Song{"Beta - Two.mp3", "二", "ベータ"}}) {
        fs::path mp3 = music / song.file;
        // The 128 kbit/s asked for here is the bitrate PageCallsGoThroughTheRealBridge expects in
        // each record. ASSERT_EQ returns from the function it stands in, which is why this helper
        // returns void.
        ASSERT_EQ(
            run_command("lame --quiet -b 128 " + quoted(wav.string()) + " " + quoted(mp3.string())),
            0);
        // The year 2021 is read back by the same test, so the two places must change together.
        ASSERT_EQ(run_command("mid3v2 -t " + quoted(song.title) + " -a " + quoted(song.artist) +
                              " --TYER 2021 " + quoted(mp3.string())),
                  0);
    }
}

// One run of the program together with the conversation with it. process() and wait_for() work
// with either build, while eval(), snapshot() and what is built on them need the test build, which
// answers commands on standard input. When the object goes, its ChildProcess goes too and kills
// the process group if it still runs, so a test that stops early at an ASSERT leaves no program
// behind.
class Brumo {
  public:
    Brumo(const XServer& x, const fs::path& home, const fs::path& tmp, const std::string& program,
          std::map<std::string, std::string> env = {}, bool close_stdout = false,
          const fs::path& bus_monitor = {}) {
        // These assignments come after the caller's map is taken over, so they win over an entry
        // of the same name and a test cannot point the program at the real display or home by
        // accident.
        env["DISPLAY"] = x.display();
        env["HOME"] = home.string();
        env["TMPDIR"] = tmp.string();
        // Makes GTK use X11, and so the private server, even when the tests are started from a
        // Wayland session.
        env["GDK_BACKEND"] = "x11";
        // Keeps GTK from connecting to the accessibility bus, which would add traffic and messages
        // that have nothing to do with the test.
        env["NO_AT_BRIDGE"] = "1";
        // dbus-run-session starts a fresh bus, runs the program on it and ends with the program's
        // exit status. That is why the tests can compare the status of the child they started with
        // the program's own 0 or 101.
        std::vector<std::string> argv = {"dbus-run-session", "--", program};
        // The pause gives dbus-monitor time to attach before the program can send anything. The
        // program's path is passed after the script, so the shell sees it as $0 and needs no
        // quoting for it. exec then replaces the shell, so the exit status is still the program's.
        if (!bus_monitor.empty()) {
            // Records what is said to the file manager on the program's session bus.
            argv = {"dbus-run-session",
                    "--",
                    "sh",
                    "-c",
                    "dbus-monitor --session \"interface='org.freedesktop.FileManager1'\" > " +
                        quoted(bus_monitor.string()) + " 2>&1 & sleep 0.5; exec \"$0\"",
                    program};
        }
        // The XDG variables are removed because they take precedence over HOME: with XDG_DATA_HOME
        // inherited, the web storage would go to the user's own folder and not to .local/share
        // under the test's home. The bus address and the Wayland display of the outer session are
        // dropped for the same reason, to keep the run apart from the desktop.
        process_ = std::make_unique<ChildProcess>(ChildProcess::Options{
            argv,
            env,
            {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
             "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"},
            close_stdout});
    }

    ChildProcess& process() { return *process_; }

    // Compares the whole line, not a part of it. False means that the time ran out or that the
    // program ended first; callers print stderr_text() to tell the two apart.
    bool wait_for(const std::string& line, std::chrono::milliseconds timeout = 60s) {
        return process_->wait_for_line([&](const std::string& l) { return l == line; }, timeout)
            .has_value();
    }

    // Test build: runs `body` as an async function in the page; "OK <json>" or "ERR <text>".
    std::string eval(const std::string& body, std::chrono::milliseconds timeout = 30s) {
        // Each request gets a new number, so an answer that arrives after its request timed out
        // carries an old number and is not taken for the answer to a later one. The command is one
        // line, so the body must not contain a line break.
        std::string id = std::to_string(++requests_);
        process_->send_line("eval " + id + " " + body);
        // The space at the end belongs to the match: without it, the prefix for request 1 would
        // also fit "EVAL 10 OK true".
        std::string prefix = "EVAL " + id + " ";
        auto line = process_->wait_for_line(
            [&](const std::string& l) { return l.starts_with(prefix); }, timeout);
        // "TIMEOUT" starts with neither "OK " nor "ERR ", so value() reports it as a failure and
        // eventually() takes it as not yet.
        return line ? line->substr(prefix.size()) : "TIMEOUT";
    }

    // The JSON value of a successful eval (the test fails on anything else).
    nlohmann::json value(const std::string& body) {
        std::string answer = eval(body);
        EXPECT_TRUE(answer.starts_with("OK ")) << body << " -> " << answer;
        if (!answer.starts_with("OK ")) {
            // Null can also be a real answer, as for a cancelled folder picker. The failed
            // expectation above is what tells the two apart, so a test that compares with nullptr
            // still fails when the eval did.
            return nullptr;
        }
        // Drops "OK " and parses the rest with exceptions turned off: malformed JSON gives a
        // discarded value, which fails the caller's comparison, and does not throw through the
        // test.
        return nlohmann::json::parse(answer.substr(3), nullptr, false);
    }

    // Asks again until the condition holds. An error or a missing answer counts as not yet, so it
    // can be used across a reload, while the page is gone. The condition runs once per try and
    // should therefore change nothing. The deadline is looked at between tries, so a try that is
    // waiting for its answer can run past it.
    bool eventually(const std::string& condition, std::chrono::milliseconds timeout = 30s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // The double negation turns any truthy value into true, so a condition may simply name
            // an element or an object: a found element gives "OK true", null gives "OK false".
            if (eval("return !!(" + condition + ");") == "OK true") {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // A complete document alone is not enough: the tests go on to call window.__BRUMO__.invoke, so
    // the bridge object must be there too.
    bool page_ready() {
        return eventually("document.readyState === 'complete' && window.__BRUMO__");
    }

    // Works like eval() and shares its counter. The answer comes back without its prefix:
    // "SNAPSHOT 4 OK 1920x1080" is returned as "OK 1920x1080". The path is the last field of the
    // command.
    std::string snapshot(const fs::path& path) {
        std::string id = std::to_string(++requests_);
        process_->send_line("snapshot " + id + " " + path.string());
        std::string prefix = "SNAPSHOT " + id + " ";
        auto line = process_->wait_for_line(
            [&](const std::string& l) { return l.starts_with(prefix); }, 30s);
        return line ? line->substr(prefix.size()) : "TIMEOUT";
    }

  private:
    // Held by pointer because a ChildProcess can be neither copied nor assigned, and its arguments
    // are put together in the constructor's body, after the members have been initialised.
    std::unique_ptr<ChildProcess> process_;
    int requests_ = 0;
};

// Gives each test its own folder tree and X server, so nothing a run leaves in HOME, TMPDIR or on
// the display is seen by the next test. Tests start the program themselves, since they differ in
// build, environment and number of runs. The songs are not made here either, because only some
// tests need them.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "dbus-run-session"}) {
            BRUMO_REQUIRE_PROGRAM(tool);
        }
        home_ = root_.path() / "home";
        tmp_ = root_.path() / "tmp";
        music_ = root_.path() / "music";
        fs::create_directories(home_);
        fs::create_directories(tmp_);
        x_ = std::make_unique<XServer>();
        // googletest does not run the test body after a fatal failure in SetUp, so the tests can
        // use the display name without checking it.
        ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
    }

    // Called by the tests that need songs, before the program starts. Keeping it out of SetUp lets
    // the other tests run on a machine without lame or mid3v2. It also creates music_, which SetUp
    // merely names.
    void make_music() {
        BRUMO_REQUIRE_PROGRAM("lame");
        BRUMO_REQUIRE_PROGRAM("mid3v2");
        make_library(music_, root_.path());
    }

    // Reads the file afresh at each call, so a loop sees entries as they arrive. Before the first
    // entry the result is empty.
    std::string log() const { return read_text(tmp_ / "brumo_crash_log.txt"); }
    // A JSON string is also a valid JavaScript string literal, so paths and other texts can be put
    // into a script without breaking it: a quote or a backslash in the text comes out escaped.
    std::string js(const std::string& text) const { return nlohmann::json(text).dump(); }

    // Members are destroyed in reverse order, so the X server goes before the folder. A Brumo
    // inside a test body is destroyed before both, and its program does not lose its display or
    // files while it still runs.
    TempDir root_;
    fs::path home_, tmp_, music_;
    std::unique_ptr<XServer> x_;
};

TEST_F(WindowTest, StartsLogsFourEntriesAndEndsWithZeroWhenTheWindowIsClosed) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("BRUMO: SETUP COMPLETE")) << brumo.process().stderr_text();
    // Compared once and without polling, so the program must have written all four entries before
    // it prints "BRUMO: SETUP COMPLETE".
    EXPECT_EQ(log(), startup_entries);

    // The user closes the window (the window manager's close request).
    bool closed = false;
    // The window can appear a little after the line on standard output, so the request is repeated
    // until a window with that title takes it: 50 tries 200 ms apart, about 10 seconds.
    for (int i = 0; i < 50 && !closed; ++i) {
        closed = close_window_by_title(x_->display(), "Brumo");
        if (!closed) {
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(closed) << "no window titled Brumo";
    auto code = brumo.process().wait(30s);
    ASSERT_TRUE(code.has_value()) << "still running after the close";
    EXPECT_EQ(*code, 0);
    // The full list of lines is compared, so an additional line on standard output fails the test
    // as a missing one does.
    EXPECT_EQ(brumo.process().stdout_lines(),
              (std::vector<std::string>{"BRUMO: STARTING MAIN", "BRUMO: SETUP COMPLETE"}));
    EXPECT_EQ(log(), startup_entries) << "nothing is logged at the end";
}

TEST_F(WindowTest, TheWindowCarriesTheIdentifierAsItsClassSoTheDesktopEntryMatches) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("BRUMO: SETUP COMPLETE")) << brumo.process().stderr_text();
    std::string wm_class;
    for (int i = 0; i < 50 && wm_class.empty(); ++i) {
        wm_class = window_class_by_title(x_->display(), "Brumo");
        if (wm_class.empty()) {
            std::this_thread::sleep_for(200ms);
        }
    }
    // GTK sets res_name from the program name and res_class from it with a capital first letter.
    EXPECT_EQ(wm_class, "com.brumo.app.Com.brumo.app");
    close_window_by_title(x_->display(), "Brumo");
    EXPECT_TRUE(brumo.process().wait(30s).has_value());
}

TEST_F(WindowTest, AClosedStandardOutputCostsTheLinesNotTheProgram) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_PROGRAM, {}, /*close_stdout=*/true);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // With standard output closed there is no line to wait for, so the log has to show that the
    // start has finished.
    while (log() != startup_entries && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(log(), startup_entries);
    // Here a timeout is the success. Writing to a pipe without a reader raises SIGPIPE, which by
    // default ends a process; a program still running after a second has got past its writes. The
    // exit code 0 below confirms an ordinary end.
    EXPECT_FALSE(brumo.process().wait(1s).has_value()) << "the program ended";
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        closed = close_window_by_title(x_->display(), "Brumo");
        if (!closed) {
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(closed);
    EXPECT_EQ(brumo.process().wait(30s), std::optional<int>(0));
}

TEST_F(WindowTest, TheContextThreadIsNamedAndHasAnEightMiBStack) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM, {{"BRUMO_TEST_THREAD_INFO", "1"}});
    auto line = brumo.process().wait_for_line(
        [](const std::string& l) { return l.starts_with("CONTEXT-THREAD "); }, 60s);
    ASSERT_TRUE(line.has_value());
    // 8388608 bytes are 8 * 1024 * 1024. The name and the size are reported by the program itself,
    // which prints this line because the switch is set in its environment.
    EXPECT_EQ(*line, "CONTEXT-THREAD name=gen-app-context stack=8388608");
}

TEST_F(WindowTest, AlertShowsABoxThatDoesNotBlockThePage) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    // The message box carries the same title as the main window, so the test counts windows: one
    // before the alert, two once the box is up. This first count makes sure that the second window
    // is the box.
    ASSERT_EQ(count_windows_by_title(x_->display(), "Brumo"), 1);
    // alert must return undefined at once. A blocking box would hold the script, and the eval
    // would end in "TIMEOUT", since nobody here presses a button.
    EXPECT_EQ(brumo.value("const r = window.alert('こんにちは'); return r === undefined;"), true);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count_windows_by_title(x_->display(), "Brumo") < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(count_windows_by_title(x_->display(), "Brumo"), 2) << "no message box";
    // The box is open and the page goes on.
    EXPECT_EQ(brumo.value("return await window.__BRUMO__.invoke('plugin:window|is_visible', "
                          "{label: 'main'});"),
              true);
    // Called while the first box is still open, so a second alert must not wait for the first one
    // to be closed.
    EXPECT_EQ(brumo.value("window.alert('again'); return 1 + 1;"), 2);
}

TEST_F(WindowTest, TheFolderPickerIsAGtkChooser) {
    make_music();
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    // Opens the chooser, presses the keys in it and returns what the promise gave. The script does
    // not await the promise, as the eval would then hang until the chooser is answered, and the
    // keys are sent after the eval. The result is left in window.__picked, with 'pending' as the
    // mark for no answer yet, because null is a real answer.
    auto pick = [&](const std::vector<std::string>& keys) {
        brumo.value("window.__picked = 'pending'; window.__BRUMO__.invoke('plugin:dialog|open', "
                    "{options: {directory: true, multiple: false, defaultPath: " +
                    js(music_.string()) +
                    "}}).then((p) => { window.__picked = p; }, (e) => { window.__picked = 'error: "
                    "' + e; }); return true;");
        bool pressed = false;
        for (int i = 0; i < 50 && !pressed; ++i) {
            std::this_thread::sleep_for(200ms);
            // Fails until the chooser's window exists, so it is tried again for about 10 seconds.
            // The loop stops at the first success, so the keys are not sent a second time.
            pressed = press_keys_in_window(x_->display(), "Select Folder", keys);
        }
        EXPECT_TRUE(pressed) << "no folder chooser";
        EXPECT_TRUE(brumo.eventually("window.__picked !== 'pending'", 10s));
        return brumo.value("return window.__picked;");
    };
    // Return accepts the folder the chooser was opened with, so the default path has to come back
    // unchanged. Escape cancels, and the page receives null.
    EXPECT_EQ(pick({"Return"}), music_.string());
    EXPECT_EQ(pick({"Escape"}), nullptr);
}

TEST_F(WindowTest, RevealAsksTheFileManagerOverTheSessionBus) {
    BRUMO_REQUIRE_PROGRAM("dbus-monitor");
    make_music();
    fs::path monitor = root_.path() / "bus.txt";
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM, {}, false, monitor);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    fs::path file = music_ / "Alpha - One.mp3";
    EXPECT_EQ(
        brumo.value("return await window.__BRUMO__.invoke('plugin:opener|reveal_item_in_dir', "
                    "{paths: [" +
                    js(file.string()) + "]});"),
        nullptr);
    // Spaces are percent-encoded and the hyphen stays. The folder is inserted as it is, which
    // holds as long as the temporary path has no character that a URI must escape.
    std::string uri = "file://" + music_.string() + "/Alpha%20-%20One.mp3";
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // dbus-monitor writes the file in its own time, so the call can be answered before its record
    // is there.
    while (read_text(monitor).find(uri) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
    }
    std::string seen = read_text(monitor);
    EXPECT_NE(
        seen.find("path=/org/freedesktop/FileManager1; interface=org.freedesktop.FileManager1; "
                  "member=ShowItems"),
        std::string::npos)
        << seen;
    // The quotes on both sides make this a match of the whole argument and not of a longer URI
    // that contains it.
    EXPECT_NE(seen.find("string \"" + uri + "\""), std::string::npos) << seen;

    // A link is shown as the item the page named (the path the scope admitted), not as the
    // file it leads to.
    fs::create_symlink(file, music_ / "Link.mp3");
    EXPECT_EQ(
        brumo.value("return await window.__BRUMO__.invoke('plugin:opener|reveal_item_in_dir', "
                    "{paths: [" +
                    js((music_ / "Link.mp3").string()) + "]});"),
        nullptr);
    std::string link_uri = "file://" + music_.string() + "/Link.mp3";
    deadline = std::chrono::steady_clock::now() + 10s;
    while (read_text(monitor).find(link_uri) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_NE(read_text(monitor).find("string \"" + link_uri + "\""), std::string::npos)
        << read_text(monitor);

    // A path that does not exist is refused before anything is asked.
    std::string missing =
        brumo.value("try { await window.__BRUMO__.invoke('plugin:opener|reveal_item_in_dir', "
                    "{paths: ['/no/such/file.mp3']}); "
                    "return 'resolved'; } catch (e) { return e; }");
    // Only the beginning is fixed; the reason after the colon is left open. 'resolved' would mean
    // that the call was accepted.
    EXPECT_TRUE(missing.starts_with("failed to reveal /no/such/file.mp3: ")) << missing;
}

TEST(ProductBuild, CarriesNoTestSwitch) {
    // Searches the raw bytes of the executable, where a string literal that the program uses
    // stands as plain text.
    auto contains = [](const char* program, std::string_view text) {
        std::vector<std::uint8_t> bytes = read_file(program);
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    };
    // The test build is searched first to show that the method works: if these names could not be
    // found there, their absence from the product would prove nothing.
    EXPECT_TRUE(contains(BRUMO_TEST_PROGRAM, "BRUMO_TEST_PANIC"));
    EXPECT_TRUE(contains(BRUMO_TEST_PROGRAM, "BRUMO_TEST_PANIC_IN_CONTEXT"));
    EXPECT_FALSE(contains(BRUMO_PROGRAM, "BRUMO_TEST_PANIC"));
    EXPECT_FALSE(contains(BRUMO_PROGRAM, "TEST-CONTROL"));
}

// What the page benchmark drives the window with: a script of its own that runs before the
// page's, and keys that reach the focused field as typed ones do.
TEST_F(WindowTest, TheTestControlRunsAPageScriptFirstAndTypesIntoThePage) {
    fs::path script = root_.path() / "early.js";
    // The script notes what it finds at the moment it runs. "loading", a bridge that exists and no
    // script element yet mean that it ran after the bridge was set up and before any script of the
    // page.
    write_file(script, "window.__early = { state: document.readyState, bridge: !!window.__BRUMO__, "
                       "scripts: document.scripts.length };");
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM,
                {{"BRUMO_TEST_PAGE_SCRIPT", script.string()}});
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    EXPECT_EQ(brumo.value("return window.__early;"),
              (nlohmann::json{{"state", "loading"}, {"bridge", true}, {"scripts", 0}}));

    // The field can appear after the document is complete, so it is waited for separately. It must
    // have the focus before the keys are sent.
    ASSERT_TRUE(brumo.eventually("document.getElementById('search-input')"));
    brumo.value("document.getElementById('search-input').focus(); return true;");
    // Typing n, i, BackSpace and g leaves "ng", so the check covers an editing key as well as
    // letters. Each key waits for its own answer before the next is sent, which keeps them in
    // order.
    for (const char* key : {"n", "i", "BackSpace", "g"}) {
        std::string id = std::string("k") + key;
        brumo.process().send_line("key " + id + " " + key);
        auto line = brumo.process().wait_for_line(
            [&](const std::string& l) { return l.starts_with("KEY " + id + " "); }, 10s);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, "KEY " + id + " OK");
    }
    EXPECT_TRUE(brumo.eventually("document.getElementById('search-input').value === 'ng'", 10s));
    brumo.process().send_line("key bad NoSuchKey");
    auto refused = brumo.process().wait_for_line(
        [](const std::string& l) { return l.starts_with("KEY bad "); }, 10s);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, "KEY bad ERR no key NoSuchKey");
}

TEST_F(WindowTest, PageCallsGoThroughTheRealBridge) {
    make_music();
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());

    EXPECT_EQ(brumo.value("return window.__BRUMO__.windowLabel;"), "main");
    EXPECT_EQ(brumo.value("return location.origin;"), "brumo://localhost");
    EXPECT_EQ(brumo.value("return document.title;"), "Brumo");
    // The scheme serves by the path alone: a query names the same asset, a path that names
    // none gets the page shell, and the type follows the path.
    EXPECT_EQ(brumo.value("const out = []; for (const p of ['/index.html?v=2#top', "
                          "'/no/such/page?x=1', '/flame.svg?x']) { const r = await fetch(p); "
                          "const text = await r.text(); out.push([r.status, "
                          "r.headers.get('content-type'), text.startsWith('<!doctype html>')]); "
                          "} return out;"),
              (nlohmann::json{{200, "text/html", true},
                              {200, "text/html", true},
                              {200, "image/svg+xml", !BRUMO_PAGE_BUILT}}));

    nlohmann::json list = brumo.value("return await window.__BRUMO__.invoke('get_mp3_metadata', "
                                      "{dirPath: " +
                                      js(music_.string()) + "});");
    ASSERT_TRUE(list.is_array()) << list;
    ASSERT_EQ(list.size(), 2u);
    // A set, so that the test does not depend on the order in which the folder is listed.
    std::set<std::string> titles;
    for (const auto& record : list) {
        titles.insert(record.value("title", ""));
        EXPECT_EQ(record["bitrate"], 128);
        EXPECT_EQ(record["year"], 2021);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"One", "二"}));
    // The whole log again: the scan adds exactly one entry, with the path, and the calls made
    // before it add none.
    EXPECT_EQ(log(), startup_entries + "DEBUG: Command get_mp3_metadata called with path: " +
                         music_.string() + "\n");

    // The audio of a file plays from a data: URL without a user gesture.
    std::string first = list[0]["path"];
    // play() rejects with an error such as NotAllowedError when the engine demands a user gesture.
    // The name is returned, so a failure tells its cause.
    EXPECT_EQ(brumo.value("const b64 = await window.__BRUMO__.invoke('read_audio_file', {path: " +
                          js(first) +
                          "}); const audio = new Audio('data:audio/mpeg;base64,' + b64); try { "
                          "await audio.play(); audio.pause(); return 'played'; } catch (e) { "
                          "return e.name; }"),
              "played");

    // Refusals reach the page as the rejection value.
    auto rejection = [&](const std::string& key, const std::string& args) {
        // Returns the value the promise was rejected with, or 'resolved' when the call went
        // through. The key is quoted by js(), while args is inserted as JavaScript source and must
        // be a complete object literal.
        return brumo.value("try { await window.__BRUMO__.invoke(" + js(key) + ", " + args +
                           "); return 'resolved'; } catch (e) { return e; }");
    };
    EXPECT_EQ(rejection("plugin:dialog|confirm", "{message: 'x'}"),
              "Command plugin:dialog|confirm not allowed by ACL");
    // Differs from the working command by its first letter alone: command names are
    // case-sensitive, and an unknown one is refused like a forbidden one.
    EXPECT_EQ(rejection("Get_mp3_metadata", "{dirPath: '/'}"),
              "Command Get_mp3_metadata not allowed by ACL");
    EXPECT_EQ(rejection("plugin:menu|new", "{}"),
              "Command plugin:menu|new is not implemented by this host");
    EXPECT_EQ(rejection("delete_mp3", "{}"),
              "invalid args `path` for command `delete_mp3`: command delete_mp3 missing required "
              "key path");
    EXPECT_EQ(rejection("plugin:opener|open_url", "{url: 'file:///etc/passwd'}"),
              "Not allowed to open url file:///etc/passwd");
    // The browser's own confirm blocks and returns a boolean. Here it is asynchronous, so code
    // that tests the result directly would take the promise for a yes.
    EXPECT_EQ(brumo.value("return window.confirm('x') instanceof Promise;"), true);

    // The page has rendered (or, built without it, the stub says so).
    EXPECT_TRUE(brumo.eventually("document.body.innerText.trim().length > 0"));
    // Text in the document does not mean that it has been painted, so the picture is taken a
    // second later.
    std::this_thread::sleep_for(1s);
    fs::path shot = screenshot_dir() / "window.png";
    std::string snapped = brumo.snapshot(shot);
    EXPECT_TRUE(snapped.starts_with("OK 1920x1080")) << snapped;
    EXPECT_GT(fs::file_size(shot), 1000u);

    // Focus mode's resize, through the window plug-in.
    EXPECT_EQ(brumo.value("return await window.__BRUMO__.invoke('plugin:window|set_size', "
                          "{label: 'main', value: {Logical: {width: 500, height: 800}}});"),
              nullptr);
    // The call returns before the window has its new size, so the viewport is polled. inner_size
    // is asked afterwards, and the host and the page must agree.
    EXPECT_TRUE(brumo.eventually("window.innerWidth === 500 && window.innerHeight === 800"));
    EXPECT_EQ(brumo.value("return await window.__BRUMO__.invoke('plugin:window|inner_size', "
                          "{label: 'main'});"),
              (nlohmann::json{{"width", 500}, {"height", 800}}));

    brumo.process().send_line("close");
    auto code = brumo.process().wait(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

TEST_F(WindowTest, HostileCallsNeitherKillNorHoldTheWindow) {
    fs::path fifo = root_.path() / "fifo";
    ASSERT_EQ(run_command("mkfifo " + quoted(fifo.string())), 0);
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());

    // Any script of the page can post a value a hundred thousand levels deep.
    nlohmann::json deep = brumo.value(
        "const deep = '['.repeat(100000) + ']'.repeat(100000); const out = []; "
        "for (const text of ['{\"cmd\":\"plugin:resources|close\",\"args\":{\"rid\":' + deep "
        "+ '}}', '{\"cmd\":\"plugin:fs|write\",\"args\":{\"rid\":' + deep + ',\"data\":[1]}}']) "
        "{ out.push(JSON.parse(await window.webkit.messageHandlers.brumo.postMessage(text))); } "
        "return out;");
    // The refusal comes as an ordinary answer with ok set to false and not as a rejected promise,
    // because the texts go directly to the message handler and past invoke().
    nlohmann::json refused = {
        {"ok", false},
        {"value", "invalid bridge message: arrays and objects nest deeper than 128 levels"}};
    EXPECT_EQ(deep, (nlohmann::json{refused, refused}));

    // A FIFO nobody opens would hold a call that waits for it, and the window with it.
    for (const std::string& call :
         {"window.__BRUMO__.invoke('plugin:fs|open', {path: " + js(fifo.string()) + "})",
          "window.__BRUMO__.invoke('plugin:fs|open', {path: " + js(fifo.string()) +
              ", options: {write: true}})",
          "window.__BRUMO__.invoke('plugin:fs|write_file', {path: " + js(fifo.string()) +
              ", data: [1]})"}) {
        // Opening a FIFO normally waits for the other end. If the program did that, the eval would
        // return "TIMEOUT" after 30 seconds and value() would report it.
        EXPECT_EQ(
            brumo.value("try { await " + call + "; return 'resolved'; } catch (e) { return e; }"),
            "failed to open file at path: " + fifo.string() +
                " with error: neither a regular file nor a folder")
            << call;
    }
    EXPECT_EQ(brumo.value("return await window.__BRUMO__.invoke('plugin:window|is_visible', "
                          "{label: 'main'});"),
              true);
    // A panic writes to the log, so an unchanged log shows that the calls were refused in the
    // ordinary way.
    EXPECT_EQ(log(), startup_entries) << "no panic, nothing else";
    brumo.process().send_line("close");
    EXPECT_EQ(brumo.process().wait(30s), std::optional<int>(0));
}

TEST_F(WindowTest, TheFocusToggleNarrowsTheWindowAndBringsItBackTo1280By800) {
    if (!BRUMO_PAGE_BUILT) {
        GTEST_SKIP() << "built without the page (BRUMO_WITH_UI=OFF)";
    }
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    // The button's title names the mode it switches to, so it changes with each press: the first
    // click looks for one title, the click back for the other.
    ASSERT_TRUE(brumo.eventually("document.querySelector('[title=\"集中モード\"]')"));
    EXPECT_EQ(brumo.value("return [window.innerWidth, window.innerHeight];"),
              (nlohmann::json{1920, 1080}));

    // The header's toggle, pressed as a click on it; the page resizes its own window.
    brumo.value("document.querySelector('[title=\"集中モード\"]').click(); return true;");
    EXPECT_TRUE(brumo.eventually("window.innerWidth === 500 && window.innerHeight === 800"))
        << brumo.value("return [window.innerWidth, window.innerHeight];");
    EXPECT_TRUE(brumo.eventually("document.body.innerText.includes('No Selection')"));

    brumo.value("document.querySelector('[title=\"標準モード\"]').click(); return true;");
    // The way back leads to a fixed 1280 by 800 and not to the 1920 by 1080 the window started
    // with.
    EXPECT_TRUE(brumo.eventually("window.innerWidth === 1280 && window.innerHeight === 800"))
        << brumo.value("return [window.innerWidth, window.innerHeight];");
    EXPECT_EQ(brumo.value("return await window.__BRUMO__.invoke('plugin:window|inner_size', "
                          "{label: 'main'});"),
              (nlohmann::json{{"width", 1280}, {"height", 800}}));
    EXPECT_EQ(brumo.value("return !!document.querySelector('[title=\"リスト表示\"]');"), true);
}

TEST_F(WindowTest, ZoomShortcutsAndDroppedFilesLeaveThePageAsItIs) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    EXPECT_EQ(brumo.value("return [window.innerWidth, window.devicePixelRatio];"),
              (nlohmann::json{1920, 1}));
    // Listens in the capture phase, so it sees the keys before a handler further down could stop
    // them. Without this count the test would also pass if the keys went nowhere.
    brumo.value("window.__zoomKeys = 0; window.addEventListener('keydown', (e) => { if "
                "(e.ctrlKey) window.__zoomKeys++; }, true); return true;");
    ASSERT_TRUE(
        press_with_control(x_->display(), {"equal", "plus", "KP_Add", "minus", "0"}, 900, 500));
    // The keys reached the page, and none of them zoomed it.
    EXPECT_TRUE(brumo.eventually("window.__zoomKeys >= 5", 10s))
        << brumo.value("return window.__zoomKeys;");
    // A zoom that does not happen gives no sign to wait for, so the test allows it time to show
    // before it measures again.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(brumo.value("return [window.innerWidth, window.devicePixelRatio];"),
              (nlohmann::json{1920, 1}));

    // A file dropped on the window becomes a load of its file: URL started by the host; the
    // window ignores it and keeps the page.
    fs::path dropped = root_.path() / "dropped.txt";
    write_file(dropped, std::string_view("not a page"));
    // The mark lives in the current document. A reload of the same address would leave
    // location.href equal but lose the mark, so the two together show that the page was kept.
    brumo.value("window.__stillHere = true; return true;");
    brumo.process().send_line("load 0 file://" + dropped.string());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(brumo.value("return [location.href, window.__stillHere === true];"),
              (nlohmann::json{"brumo://localhost/index.html", true}));
}

TEST_F(WindowTest, OnlyThePageOfOurOwnOriginSpeaksForTheApplication) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    // A frame of another origin inside the page sees the same message handler as the page.
    brumo.value(
        "const say = 'window.webkit.messageHandlers.brumo.postMessage(JSON.stringify({cmd: "
        "\\'log_to_file\\', args: {msg: \\'from a foreign frame\\'}}))'; "
        "for (const src of ['data:text/html,' + encodeURIComponent('<script>' + say + "
        "'</script>'), 'brumo://elsewhere/index.html']) { const f = "
        "document.createElement('iframe'); f.src = src; document.body.append(f); } return true;");
    // A frame of our own still loads.
    EXPECT_EQ(brumo.value("const f = document.createElement('iframe'); f.srcdoc = '<p "
                          "id=\"x\">ours</p>'; const loaded = new Promise((r) => f.onload = r); "
                          "document.body.append(f); await loaded; return "
                          "f.contentDocument.getElementById('x').textContent;"),
              "ours");
    // Nor does the page leave our origin for another document.
    brumo.value("setTimeout(() => { location.href = 'data:text/html,<p>elsewhere</p>'; }, 0); "
                "return true;");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(brumo.value("return location.href;"), "brumo://localhost/index.html");
    // Checked apart from the full comparison below, so that a failure says directly that a frame's
    // message got through.
    EXPECT_EQ(log().find("from a foreign frame"), std::string::npos) << log();
    EXPECT_EQ(log(), startup_entries);
}

TEST_F(WindowTest, KeepsTheWebStorageBetweenRuns) {
    {
        Brumo first(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
        ASSERT_TRUE(first.wait_for("TEST-CONTROL READY")) << first.process().stderr_text();
        ASSERT_TRUE(first.page_ready());
        EXPECT_EQ(first.value("localStorage.setItem('brumo-test-kept', 'yes'); return "
                              "localStorage.getItem('brumo-test-kept');"),
                  "yes");
        // The first run must end completely before the second one opens the same home folder. An
        // ordinary close, with exit code 0, gives it the chance to write its storage.
        first.process().send_line("close");
        ASSERT_EQ(first.process().wait(30s), std::optional<int>(0));
    }
    // With XDG_DATA_HOME removed from the environment, the data folder falls back to .local/share
    // under HOME, followed by the application's identifier.
    EXPECT_TRUE(fs::exists(home_ / ".local/share/com.brumo.app"));
    Brumo second(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(second.wait_for("TEST-CONTROL READY")) << second.process().stderr_text();
    ASSERT_TRUE(second.page_ready());
    EXPECT_EQ(second.value("return localStorage.getItem('brumo-test-kept');"), "yes");
}

TEST_F(WindowTest, ScreenshotsEveryBackgroundModeAfterAScan) {
    if (!BRUMO_PAGE_BUILT) {
        GTEST_SKIP() << "built without the page (BRUMO_WITH_UI=OFF)";
    }
    make_music();
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    std::string scanned = "DEBUG: Command get_mp3_metadata called with path: " + music_.string();
    for (const std::string mode : {"light", "dark", "espresso", "sepia"}) {
        SCOPED_TRACE(mode);
        nlohmann::json settings = {{"defaultFolder", music_.string()},
                                   {"theme", "zinc"},
                                   {"bgMode", mode},
                                   {"waveformOpacity", 0.5}};
        // The log grows through all four modes, so earlier scans are counted first and the loop
        // below waits for the count to rise. Looking for the entry alone would find the one from
        // the round before.
        std::size_t scans_before = 0;
        for (std::size_t at = log().find(scanned); at != std::string::npos;
             at = log().find(scanned, at + 1)) {
            ++scans_before;
        }
        // The settings are encoded twice: dump() makes the JSON text that is stored, and js()
        // makes that text a string literal in the script. The reload is put off by a timer so that
        // the eval can answer first.
        brumo.value("localStorage.setItem('brumo-settings', " + js(settings.dump()) +
                    "); setTimeout(() => location.reload(), 0); return true;");
        ASSERT_TRUE(brumo.eventually("document.body && document.body.getAttribute('data-bg-mode') "
                                     "=== " +
                                     js(mode)));
        // The page scans its folder at start; wait for that scan, then for the table to paint.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        std::size_t scans = scans_before;
        while (scans == scans_before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(200ms);
            scans = 0;
            for (std::size_t at = log().find(scanned); at != std::string::npos;
                 at = log().find(scanned, at + 1)) {
                ++scans;
            }
        }
        EXPECT_GT(scans, scans_before) << "the page did not scan its folder";
        std::this_thread::sleep_for(1500ms);
        std::string snapped = brumo.snapshot(screenshot_dir() / ("background-" + mode + ".png"));
        EXPECT_TRUE(snapped.starts_with("OK")) << snapped;
    }
}

// The interface is Japanese: without a font that covers it every character is the same box.
TEST(Fonts, AFontOnThisMachineCoversJapanese) {
    std::string families;
    // fc-list also ends with 0 when no font matches, so the status shows only that it ran; the
    // empty list is checked on its own.
    ASSERT_EQ(run_command("fc-list :lang=ja family", &families), 0)
        << "fc-list (fontconfig) failed";
    EXPECT_FALSE(families.empty())
        << "no font covers Japanese, so the window shows boxes for every Japanese text; install "
           "fonts-noto-cjk (tools/install-deps.sh does)";
}

TEST_F(WindowTest, JapaneseTextIsDrawnWithRealGlyphs) {
    if (!BRUMO_PAGE_BUILT) {
        GTEST_SKIP() << "built without the page (BRUMO_WITH_UI=OFF)";
    }
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    // Each character drawn alone in the page's own font: a missing glyph is one box, the same
    // for every character, while real glyphs differ from each other.
    nlohmann::json drawn = brumo.value(
        "const canvas = document.createElement('canvas'); canvas.width = 48; canvas.height = 48;"
        "const g = canvas.getContext('2d', { willReadFrequently: true });"
        "g.font = '32px ' + getComputedStyle(document.body).fontFamily;"
        "const draw = (text) => { g.clearRect(0, 0, 48, 48); g.fillText(text, 4, 36);"
        "  return Array.from(g.getImageData(0, 0, 48, 48).data).join(','); };"
        "const shapes = ['再', '生', '中', '音', '楽'].map(draw);"
        "return { distinct: new Set(shapes).size, blank: shapes.includes(draw('')) };");
    EXPECT_EQ(drawn["distinct"], 5) << "Japanese characters are drawn as boxes: " << drawn.dump();
    // One character drawn as nothing would still differ from the other four and leave the count at
    // 5, so the shapes are also compared with an empty drawing.
    EXPECT_EQ(drawn["blank"], false) << drawn.dump();
    // For the eye: the page's own Japanese texts, once painted.
    ASSERT_TRUE(brumo.eventually("document.body.innerText.includes('曲が選択されていません')"));
    std::this_thread::sleep_for(1s);
    std::string snapped = brumo.snapshot(screenshot_dir() / "japanese-text.png");
    EXPECT_TRUE(snapped.starts_with("OK")) << snapped;
}

// The framework calls the setup hook once per process, not once per page load.
TEST_F(WindowTest, AReloadDoesNotRunTheSetupHookAgain) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM);
    ASSERT_TRUE(brumo.wait_for("TEST-CONTROL READY")) << brumo.process().stderr_text();
    ASSERT_TRUE(brumo.page_ready());
    for (int i = 0; i < 2; ++i) {
        // The mark is set on the old document's window and is absent from the new one. Without it,
        // the wait below could be satisfied by the old page before the reload has begun.
        brumo.value("window.__reloaded = true; setTimeout(() => location.reload(), 0); "
                    "return true;");
        ASSERT_TRUE(brumo.eventually("document.readyState === 'complete' && window.__BRUMO__ && "
                                     "!window.__reloaded"));
    }
    // A round trip through the bridge after the reloads: the page is live and served.
    EXPECT_EQ(brumo.eval("await window.__BRUMO__.invoke('log_to_file', { msg: 'after' }); "
                         "return 1;"),
              "OK 1");
    // The start-up entries appear once although the page was loaded three times; a second run of
    // the hook would log again.
    EXPECT_EQ(log(), startup_entries + "FRONTEND: after\n");
    const auto lines = brumo.process().stdout_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BRUMO: SETUP COMPLETE"), 1);
}

// One forced failure: the switch that causes it and the log it must leave. The step's name becomes
// part of the test's name, so it has to be unique and made of letters, digits or underscores.
struct FailedStart {
    const char* step;
    // The switch that forces it, and its value.
    const char* variable;
    const char* value;
    // The log as it must read, as a pattern (one PANIC entry after the start-up entries).
    const char* log_pattern;

    // googletest finds this function by argument lookup and prints the step in its messages in
    // place of the raw bytes of the struct.
    friend void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.step; }
};

// Joins the fixture's display and folders with googletest's parameter, so each case gets a fresh
// home and an empty log.
class FailedStartTest : public WindowTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStartTest, LogsOnePanicAndEndsWith101) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM, {{GetParam().variable, GetParam().value}});
    auto code = brumo.process().wait(60s);
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, 101);
    // regex_match must cover the whole log, so an entry after the panic, or a second panic, fails.
    // The patterns leave the folder of the source file and its line and column open, so edits to
    // that file do not break them.
    EXPECT_TRUE(std::regex_match(log(), std::regex(GetParam().log_pattern))) << log();
    // The list ends before "BRUMO: SETUP COMPLETE", so a failed start must not announce a finished
    // one.
    EXPECT_EQ(brumo.process().stdout_lines(), (std::vector<std::string>{"BRUMO: STARTING MAIN"}));
}

// The entries before the panic show how far the start came: the context case stops before "Context
// generated", the plugin and setup cases after it, and none of them reaches "App setup complete".
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStartTest,
    ::testing::Values(
        // The panic comes from inside generate_context, where a defect of the build would.
        FailedStart{"context", "BRUMO_TEST_PANIC_IN_CONTEXT", "1",
                    "--- BRUMO STARTUP ---\nBRUMO_DEBUG: run\\(\\) has started\n"
                    "PANIC: panicked at [^\n]*context\\.cpp:[0-9]+:[0-9]+:\n"
                    "called `Result::unwrap\\(\\)` on an `Err` value\n"},
        FailedStart{"plugin", "BRUMO_TEST_PANIC", "plugin",
                    "--- BRUMO STARTUP ---\nBRUMO_DEBUG: run\\(\\) has started\n"
                    "BRUMO_DEBUG: Context generated\n"
                    "PANIC: panicked at [^\n]*run\\.cpp:[0-9]+:[0-9]+:\n"
                    "valid plugin: [^\n]+\n"},
        FailedStart{"setup", "BRUMO_TEST_PANIC", "setup",
                    "--- BRUMO STARTUP ---\nBRUMO_DEBUG: run\\(\\) has started\n"
                    "BRUMO_DEBUG: Context generated\n"
                    "PANIC: panicked at [^\n]*backend\\.cpp:[0-9]+:[0-9]+:\n"
                    "Failed to setup app: forced setup failure \\(test build\\)\n"}),
    [](const auto& info) { return std::string(info.param.step); });

TEST_F(WindowTest, ContextPanicWritesOneLineToStandardError) {
    Brumo brumo(*x_, home_, tmp_, BRUMO_TEST_PROGRAM, {{"BRUMO_TEST_PANIC_IN_CONTEXT", "1"}});
    ASSERT_EQ(brumo.process().wait(60s), std::optional<int>(101));
    // The session bus adds its own lines; the program's is the one that starts "BRUMO:".
    std::string err = brumo.process().stderr_text();
    // Counts every occurrence by searching on from one character past the last hit. Exactly one is
    // allowed, so a panic reported twice fails even when the text is right.
    std::size_t ours = 0;
    for (std::size_t at = err.find("BRUMO:"); at != std::string::npos;
         at = err.find("BRUMO:", at + 1)) {
        ++ours;
    }
    EXPECT_EQ(ours, 1u) << err;
    EXPECT_NE(err.find("BRUMO: creating the generated application context panicked\n"),
              std::string::npos)
        << err;
    // The entry for a generated context must be missing, which places the panic inside that step
    // and not after it.
    EXPECT_EQ(log().find("Context generated"), std::string::npos);
}

} // namespace
} // namespace brumo::test
