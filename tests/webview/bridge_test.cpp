// The bridge: the access check before everything, own commands one at a time on the command
// thread with answers through the main loop, plug-in calls on the delivering thread.
#include "fakes.hpp"
#include "lib/panic.hpp"
#include "lib/router.hpp"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <thread>

namespace brumo::test {
namespace {

using webview::PageOrigin;

// One call that the access check must turn down: the key, whether the page is local, and the label
// used for both its window and its webview.
struct RefusedCase {
    // Also becomes the end of the test's name, where gtest accepts letters, digits and
    // underscores.
    const char* name;
    std::string key;
    bool local_page;
    std::string window;

    // gtest finds this through the argument's type and prints the case by name in its messages
    // instead of dumping the struct's bytes.
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedBeforeRouting : public ::testing::TestWithParam<RefusedCase> {};

// Two witnesses show how far a call got: `routed` counts entries into the router, and the fake
// window's `sizes` would hold an entry if a refused set_size had still reached the window.
TEST_P(RefusedBeforeRouting, NeitherRouterNorPluginSeesIt) {
    // Atomic because the router runs on the command thread while the test reads the count on its
    // own.
    std::atomic<int> routed{0};
    Host host([&](CommandRequest&) {
        ++routed;
        return true;
    });
    PageOrigin origin;
    origin.local_page = GetParam().local_page;
    origin.window_label = GetParam().window;
    origin.webview_label = GetParam().window;
    origin.url = GetParam().local_page ? "" : "https://example.com/";
    // One set of arguments serves both kinds of key: dirPath for the own commands, label for the
    // window ones.
    Answer answer = host.call(GetParam().key, {{"dirPath", "/"}, {"label", "main"}}, origin);
    EXPECT_FALSE(answer.ok);
    // The key is echoed exactly as sent, so the TrailingSpace case expects two spaces before
    // "not".
    EXPECT_EQ(text_of(answer), "Command " + GetParam().key + " not allowed by ACL");
    EXPECT_EQ(routed, 0);
    EXPECT_TRUE(host.window.sizes.empty());
}

// Keys are compared exactly, so a capital letter or a trailing space makes a different, unlisted
// key. RemotePage and OtherWindow send a key that is fine from the host's own page, which leaves
// the origin as the reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedBeforeRouting,
    ::testing::Values(RefusedCase{"CapitalisedOwnCommand", "Get_mp3_metadata", true, "main"},
                      RefusedCase{"RemotePage", "get_mp3_metadata", false, "main"},
                      RefusedCase{"OtherWindow", "get_mp3_metadata", true, "other"},
                      RefusedCase{"UnlistedWindowCommand", "plugin:window|set_title", true, "main"},
                      RefusedCase{"Confirm", "plugin:dialog|confirm", true, "main"},
                      RefusedCase{"RemoteResize", "plugin:window|set_size", false, "main"},
                      RefusedCase{"TrailingSpace", "delete_mp3 ", true, "main"}),
    [](const auto& info) { return std::string(info.param.name); });

// The router notes how many commands run at once, in which order and on which threads. Eight calls
// are sent without running the loop, so their answers pile up there until run_until.
TEST(Bridge, OwnCommandsRunOneAtATimeInArrivalOrderOffTheCallingThread) {
    std::mutex mutex;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0}, most{0};
    Host host([&](CommandRequest& request) {
        int now = ++running;
        most = std::max(most.load(), now);
        // Keeps each command busy long enough for a second thread, if there were one, to enter and
        // raise `most` to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto& args = std::get<nlohmann::json>(request.payload);
        {
            std::lock_guard lock(mutex);
            order.push_back(args["msg"].get<int>());
            threads.insert(std::this_thread::get_id());
        }
        --running;
        request.resolver.resolve(args["msg"].dump());
        return true;
    });
    std::vector<Pending> pending(8);
    for (int i = 0; i < 8; ++i) {
        host.runtime->handle_call("log_to_file", {{"msg", i}}, Host::own_page(),
                                  pending[i].reply());
    }
    // Nothing is answered behind the main loop's back.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Eight commands of 10 ms need about 80 ms, so the 150 ms pause normally sees them all
    // finished. Their answers must still be waiting as tasks in host.loop.
    for (const auto& p : pending) {
        EXPECT_FALSE(p.got());
    }
    ASSERT_TRUE(host.loop.run_until([&] {
        return std::all_of(pending.begin(), pending.end(),
                           [](const Pending& p) { return p.got(); });
    }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(most, 1);
    // An ASSERT, because the next line dereferences begin() and needs a non-empty set.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(pending[i].value().ok);
        // The router answers with the dumped number, so call 3 must get "3": each answer has to
        // reach the call it belongs to.
        EXPECT_EQ(pending[i].value().json, std::to_string(i));
    }
}

// Blocks the command thread inside a command, then makes a plug-in call from the test's thread. If
// plug-in calls queued behind own commands, the second one could not be answered before `release`
// is set.
TEST(Bridge, PluginCallsAreAnsweredWhileALongCommandRuns) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    Host host([&](CommandRequest& request) {
        started = true;
        released.wait();
        request.resolver.resolve("[]");
        return true;
    });
    Pending scan;
    host.runtime->handle_call("get_mp3_metadata", {{"dirPath", "/music"}}, Host::own_page(),
                              scan.reply());
    // Waits until the command is really running; otherwise the window call might be answered
    // merely because the scan had not begun.
    while (!started) {
        std::this_thread::yield();
    }
    // The scan holds the command thread; the window still answers at once.
    Pending visible;
    host.runtime->handle_call("plugin:window|is_visible", {{"label", "main"}}, Host::own_page(),
                              visible.reply());
    // The loop has not been run since the call, so the answer must have come inside handle_call
    // itself.
    ASSERT_TRUE(visible.got());
    EXPECT_EQ(visible.value().json, "true");
    EXPECT_FALSE(scan.got());
    // Lets the command finish. Its answer was posted to the loop, so it shows up only once
    // run_until runs it.
    release.set_value();
    ASSERT_TRUE(host.loop.run_until([&] { return scan.got(); }));
    EXPECT_EQ(scan.value().json, "[]");
}

// The first half holds one task of resource 7 and watches what can pass it; the second half posts
// 2000 tasks for one resource and checks their order and that no two overlap.
TEST(TaskThreads, TasksOfOneResourceRunOneAtATimeInOrderWhileOthersGoOn) {
    webview::TaskThreads workers("test-workers", 4);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    // `held` reports that the task has started, and `released` then keeps it on its thread, so
    // later posts are sure to meet a busy resource.
    workers.post_for_resource(7, [&] {
        held.set_value();
        released.wait();
    });
    ASSERT_EQ(held.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // Behind the held task of resource 7: its next task waits, other work does not.
    std::atomic<bool> next_of_seven{false};
    std::promise<void> next_done;
    workers.post_for_resource(7, [&] {
        next_of_seven = true;
        next_done.set_value();
    });
    // One of the four threads is held, which leaves three for resource 8 and for the task without
    // a resource.
    std::promise<void> other_resource, plain;
    workers.post_for_resource(8, [&] { other_resource.set_value(); });
    workers.post([&] { plain.set_value(); });
    EXPECT_EQ(other_resource.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);
    EXPECT_EQ(plain.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Checked after two tasks that were posted later have finished, so the waiting task had its
    // chance to start too early.
    EXPECT_FALSE(next_of_seven) << "ran beside the task before it";
    release.set_value();
    EXPECT_EQ(next_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // Many at once: never two of one resource side by side, always in the order posted.
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::promise<void> all;
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) {
        // `i` is captured by value because the loop goes on changing it while the tasks wait.
        workers.post_for_resource(1, [&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // task is still inside. It comes before the lock, which would otherwise keep
            // overlapping tasks apart and hide them.
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            std::lock_guard lock(mutex);
            order.push_back(i);
            running.fetch_sub(1);
            // The task posted last signals the end. If the order holds it is also the last to run,
            // and `order` is then complete.
            if (i == count - 1) {
                all.set_value();
            }
        });
        // Empty tasks without a resource are mixed in, so the ordered ones compete with other work
        // for the threads.
        workers.post([] {});
    }
    ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(overlapped);
    std::vector<int> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    // The last task sets `all` while it still holds the mutex, so taking the lock here also waits
    // for that task to leave it.
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, expected);
}

// A router that returns false says it does not know the name, and the bridge then writes the
// answer itself. The text differs from the access check's "not allowed by ACL", so the two
// refusals can be told apart.
TEST(Bridge, AnAdmittedNameTheRouterDoesNotKnowIsNotFound) {
    Host host([](CommandRequest&) { return false; });
    Answer answer = host.call("get_mp3_artwork", {{"path", "/a.mp3"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(text_of(answer), "Command get_mp3_artwork not found");
}

TEST(Bridge, APanicInACommandAnswersTheCallAndTheNextCommandStillRuns) {
    // Static, so the hook can use it without a capture. It outlives the test body, hence the
    // clear() for repeated runs in one process.
    static std::vector<std::string> reported;
    reported.clear();
    PanicHook previous = set_panic_hook(
        [](const PanicInfo& info) { reported.push_back(std::string(info.message.value_or(""))); });
    Host host([](CommandRequest& request) {
        if (request.name == "delete_mp3") {
            panic("boom");
        }
        request.resolver.resolve("null");
        return true;
    });
    Answer failed = host.call("delete_mp3", {{"path", "/a.mp3"}});
    // host.call waits for the first answer before this call is sent, so success here shows that
    // the command thread survived the panic.
    Answer next = host.call("log_to_file", {{"msg", "after"}});
    // Put back before the checks, so a later panic is not recorded in this test's list.
    set_panic_hook(previous);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(text_of(failed), "Command delete_mp3 failed: the host panicked while running it");
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(reported, (std::vector<std::string>{"boom"}));
}

// The real router between the bridge and the panic: it must let the unwind through, so the
// page gets the bridge's text and the log one entry.
TEST(Bridge, APanicInsideTheRealRouterReachesTheBridge) {
    static std::vector<std::string> reported;
    reported.clear();
    PanicHook previous = set_panic_hook(
        [](const PanicInfo& info) { reported.push_back(std::string(info.message.value_or(""))); });
    // The inner request carries the same name and payload, but its resolver panics when used. The
    // panic therefore starts inside invoke_handler, at the moment the real command answers. The
    // outer resolver stays unused, which leaves the answer to the bridge.
    Host host([](CommandRequest& request) {
        CommandRequest inner{request.name, std::move(request.payload),
                             Resolver([](bool, std::string) { panic("answer lost"); })};
        return invoke_handler(inner);
    });
    Answer failed = host.call("log_to_file", {{"msg", "x"}});
    set_panic_hook(previous);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(text_of(failed), "Command log_to_file failed: the host panicked while running it");
    // Exactly one entry: a router that caught the panic and raised it again could add a second.
    EXPECT_EQ(reported, (std::vector<std::string>{"answer lost"}));
}

TEST(Bridge, MalformedMessagesAreRejectedWithAText) {
    Host host([](CommandRequest&) { return true; });
    // In turn: no JSON, JSON that is not an object, no "cmd", a "cmd" that is not a string, and
    // empty text. The router accepts without answering, so a message that got through to it would
    // leave `pending` empty.
    for (const char* text : {"not json", "[1]", "{\"args\": {}}", "{\"cmd\": 5}", ""}) {
        Pending pending;
        host.runtime->handle_message(text, Host::own_page(), pending.reply());
        ASSERT_TRUE(pending.got()) << text;
        EXPECT_FALSE(pending.value().ok);
        EXPECT_TRUE(text_of(pending.value()).starts_with("invalid bridge message: ")) << text;
    }
}

// The limit counts the whole message. The outer object and "args" take two levels, so a value
// nested 127 deep makes 129 and is refused, while 126 makes 128 and passes.
TEST(Bridge, MessagesNestedTooDeeplyAreRefusedUnreadAndNeverEchoed) {
    std::atomic<int> routed{0};
    Host host([&](CommandRequest& request) {
        ++routed;
        request.resolver.resolve("null");
        return true;
    });
    // nested(3) gives "[[[]]]". At 100'000 levels, code that recursed once per level could run out
    // of stack.
    auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    const std::string refusal =
        "invalid bridge message: arrays and objects nest deeper than 128 levels";
    for (const std::string& text : {
             R"({"cmd":"plugin:resources|close","args":{"rid":)" + nested(100'000) + "}}",
             R"({"cmd":"plugin:fs|write","args":{"rid":)" + nested(100'000) + "}}",
             R"({"cmd":"log_to_file","args":{"msg":)" + nested(127) + "}}",
             nested(100'000),
         }) {
        Pending pending;
        host.runtime->handle_message(text, Host::own_page(), pending.reply());
        ASSERT_TRUE(host.loop.run_until([&] { return pending.got(); })) << text.substr(0, 60);
        EXPECT_FALSE(pending.value().ok);
        // Comparing the full text also shows that nothing of the message is repeated in the
        // answer.
        EXPECT_EQ(text_of(pending.value()), refusal);
    }
    EXPECT_EQ(routed, 0);

    // At the bound the message goes through; brackets inside strings are text, not nesting.
    for (const std::string& msg :
         {nested(126), "\"" + std::string(100'000, '[') + "\"", std::string(R"("\"[[[[")")}) {
        // The 100'000 brackets in the second value sit inside one string and add no level. The
        // third value has an escaped quote, which must not be taken for the end of its string.
        Pending pending;
        host.runtime->handle_message(R"({"cmd":"log_to_file","args":{"msg":)" + msg + "}}",
                                     Host::own_page(), pending.reply());
        ASSERT_TRUE(host.loop.run_until([&] { return pending.got(); }));
        EXPECT_TRUE(pending.value().ok) << pending.value().json.substr(0, 200);
    }
    // One for each accepted message; the refused log_to_file call added nothing.
    EXPECT_EQ(routed, 3);
}

TEST(Bridge, ARefusalNamesAPageValueByItsKindNotItsContents) {
    Host host([](CommandRequest&) { return false; });
    // Ends as 101 arrays inside one another. array() is spelled out because plain braces around
    // one json value may copy it instead of wrapping it.
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) {
        deep = nlohmann::json::array({deep});
    }
    // Arrays and objects are named as "sequence" and "map", while the number and the string below
    // are short enough to appear as they are.
    EXPECT_EQ(text_of(host.call("plugin:resources|close", {{"rid", deep}})),
              "resource id sequence is invalid");
    EXPECT_EQ(text_of(host.call("plugin:resources|close", {{"rid", {{"a", deep}}}})),
              "resource id map is invalid");
    EXPECT_EQ(text_of(host.call("plugin:resources|close", {{"rid", 7}})),
              "resource id 7 is invalid");
    EXPECT_EQ(text_of(host.call("plugin:resources|close", {{"rid", "x"}})),
              "resource id \"x\" is invalid");
}

// Compares two commands of one plug-in: "now" answers on the delivering thread, and any other name
// answers from a helper thread.
TEST(Bridge, PluginAnswersFromAnotherThreadComeThroughTheMainLoop) {
    std::vector<std::thread> helpers;
    auto builder = webview::PluginBuilder("later").invoke_handler([&](webview::PluginCall call) {
        if (call.command == "now") {
            // The plug-in passes a plain value that arrives as the JSON string "now" with its
            // quotes, whereas the command resolvers in these tests are given finished JSON text.
            call.resolve("now");
        } else {
            // The thread gets its own copy of the call, because the handler returns before the
            // thread has answered.
            helpers.emplace_back([call] { call.resolve("later"); });
        }
    });
    std::vector<std::unique_ptr<webview::Plugin>> plugins;
    plugins.push_back(std::move(*builder.build()));
    Host host([](CommandRequest&) { return false; }, std::move(plugins));
    // The made-up commands borrow the entry of a window command that the page may use; without one
    // the access check would refuse them.
    host.context.acl.allowed["plugin:later|now"] = host.context.acl.allowed["plugin:window|title"];
    host.context.acl.allowed["plugin:later|then"] = host.context.acl.allowed["plugin:window|title"];

    Pending now;
    host.runtime->handle_call("plugin:later|now", {}, Host::own_page(), now.reply());
    ASSERT_TRUE(now.got()) << "an answer on the delivering thread goes straight back";
    EXPECT_EQ(now.value().json, "\"now\"");

    Pending then;
    host.runtime->handle_call("plugin:later|then", {}, Host::own_page(), then.reply());
    // After the joins the answer has certainly been given, so a false got() below cannot be a
    // matter of timing.
    for (auto& helper : helpers) {
        helper.join();
    }
    EXPECT_FALSE(then.got()) << "answered behind the main loop's back";
    ASSERT_TRUE(host.loop.run_until([&] { return then.got(); }));
    EXPECT_EQ(then.value().json, "\"later\"");
}

// `seen` is written on the command thread and read here after the answer has come through the
// loop, whose mutex puts the write before the read.
TEST(Bridge, MessageArgumentsReachTheRouterUnchanged) {
    nlohmann::json seen;
    Host host([&](CommandRequest& request) {
        seen = std::get<nlohmann::json>(request.payload);
        request.resolver.resolve("null");
        return true;
    });
    Pending pending;
    host.runtime->handle_message(
        R"({"cmd":"rename_mp3_file","args":{"path":"/a b.mp3","newName":"c","x":[1]}})",
        Host::own_page(), pending.reply());
    ASSERT_TRUE(host.loop.run_until([&] { return pending.got(); }));
    // The braces around 1 build the array [1]; nlohmann makes an object only from pairs that start
    // with a string.
    EXPECT_EQ(seen, (nlohmann::json{{"path", "/a b.mp3"}, {"newName", "c"}, {"x", {1}}}));
}

// These keys pass the access check, and the router would accept them without answering. The text
// must therefore come from the bridge before routing.
TEST(Bridge, AdmittedKeysTheHostCannotServeGetAClearText) {
    Host host([](CommandRequest&) { return true; });
    for (const char* key :
         {"plugin:menu|new", "plugin:tray|set_title", "plugin:window|activity_name",
          "plugin:fs|read_text_file_lines_next", "plugin:fs|read_text_file_lines"}) {
        Answer answer = host.call(key, {{"label", "main"}, {"rid", 1}, {"path", "/a.txt"}});
        EXPECT_FALSE(answer.ok) << key;
        EXPECT_EQ(text_of(answer),
                  std::string("Command ") + key + " is not implemented by this host");
    }
    // The same text without arguments shows that it does not depend on reading them.
    EXPECT_EQ(text_of(host.call("plugin:menu|new", {})),
              "Command plugin:menu|new is not implemented by this host");
}

// Works without Host, loop or command thread: invoke_checked returns its answer directly, so a
// plain thread id is enough to record where the router ran.
TEST(Bridge, InvokeCheckedRunsTheCheckThenTheRouterOnTheCallingThread) {
    acl::ResolvedAcl tables = acl::resolve_main_capability();
    std::thread::id ran_on;
    webview::InvokeHandler router = [&](CommandRequest& request) {
        ran_on = std::this_thread::get_id();
        if (request.name == "log_to_file") {
            request.resolver.resolve("null");
            return true;
        }
        return false;
    };
    PageOrigin page = Host::own_page();
    auto resolved = webview::invoke_checked(tables, page, "log_to_file", {{"msg", "x"}}, router);
    EXPECT_EQ(resolved.kind, webview::DirectAnswer::Kind::Resolved);
    EXPECT_EQ(resolved.json, "null");
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    // The router would not know this name either, so Rejected rather than NotFound proves that the
    // check came first.
    auto refused = webview::invoke_checked(tables, page, "Log_to_file", {}, router);
    EXPECT_EQ(refused.kind, webview::DirectAnswer::Kind::Rejected);
    EXPECT_EQ(refused.json, "\"Command Log_to_file not allowed by ACL\"");

    // Listed for the page but unknown to the router, which gives the third outcome.
    auto unknown = webview::invoke_checked(tables, page, "delete_mp3", {}, router);
    EXPECT_EQ(unknown.kind, webview::DirectAnswer::Kind::NotFound);
    EXPECT_EQ(unknown.json, "\"Command delete_mp3 not found\"");
}

} // namespace
} // namespace brumo::test
