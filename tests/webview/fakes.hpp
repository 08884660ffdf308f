// Stand-ins for the backend's desktop services and main loop in the bridge's unit tests.
#pragma once

#include "lib/context.hpp"
#include "webview/acl/resolved.hpp"
#include "webview/bridge/bridge.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace brumo::test {

// The backend's main loop: answers posted from the command thread wait here until the test
// runs them.
class FakeLoop {
  public:
    // The returned function may be called from another thread and keeps a pointer to this loop, so
    // the loop must outlive whoever holds it.
    webview::MainPoster poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            wake_.notify_all();
        };
    }
    // Runs posted tasks until `done` holds or the time is up.
    bool run_until(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // One deadline for the whole run, not a new one for each task.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // Tested before each task, so the run stops as soon as the condition holds; tasks left in
        // the queue wait for the next run.
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                // The condition also catches tasks posted before the wait began. When the time
                // runs out on an empty queue, `done` gets one last look.
                if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
                    return done();
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run outside the lock, because a task may post another one and would deadlock on
            // mutex_.
            task();
        }
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
};

// What the page would receive. `json` is JSON text for refusals too, so a rejected text stands
// there with its quotes; text_of takes them off.
struct Answer {
    bool ok = false;
    std::string json;
};

// Collects answers of one call; `got` tells whether it came.
struct Pending {
    // Shared with the reply, so an answer that comes after this object is gone still has a place
    // to land.
    std::shared_ptr<std::optional<Answer>> answer = std::make_shared<std::optional<Answer>>();
    webview::Reply reply() {
        auto slot = answer;
        // A second answer would replace the first, so a test sees the latest one.
        return [slot](bool ok, std::string json) { *slot = Answer{ok, std::move(json)}; };
    }
    bool got() const { return answer->has_value(); }
    // Call this only when got() is true; there is nothing to dereference before that.
    const Answer& value() const { return **answer; }
};

// Reports success for every change and records sizes, positions and centring, so a test can see
// which calls reached the window. The label matches the "main" that the tests send as an argument.
class FakeWindow final : public webview::WindowControl {
  public:
    std::string label() const override { return "main"; }
    std::expected<void, std::string> set_size(webview::WindowSize size) override {
        sizes.push_back(size);
        return {};
    }
    std::expected<void, std::string> set_position(webview::WindowPosition p) override {
        positions.push_back(p);
        return {};
    }
    std::expected<void, std::string> center() override {
        ++centred;
        return {};
    }
    std::expected<void, std::string> toggle_maximize() override { return {}; }
    webview::WindowState state() const override {
        webview::WindowState s;
        s.title = "Brumo";
        s.inner_size = {1920, 1080};
        return s;
    }
    std::vector<webview::Monitor> monitors() const override { return {}; }
    std::optional<webview::Monitor> current_monitor() const override { return std::nullopt; }
    std::optional<webview::Monitor> primary_monitor() const override { return std::nullopt; }
    std::optional<webview::PhysicalPosition> cursor_position() const override {
        return std::nullopt;
    }

    std::vector<webview::WindowSize> sizes;
    std::vector<webview::WindowPosition> positions;
    int centred = 0;
};

// Answers inside the call itself, on the caller's thread. A test therefore sets `chosen` or
// `message_result` before it makes the call.
class FakeDialogs final : public webview::DialogUi {
  public:
    void open(const webview::OpenDialogOptions& options,
              std::function<void(Chosen)> done) override {
        opened.push_back(options);
        done(chosen);
    }
    void save(const webview::SaveDialogOptions&, std::function<void(Chosen)> done) override {
        done(chosen);
    }
    void message(const webview::MessageOptions& options,
                 std::function<void(std::expected<void, std::string>)> done) override {
        messages.push_back(options);
        done(message_result);
    }

    // Starts as an empty list of paths, and message_result starts as success.
    Chosen chosen = std::vector<std::string>{};
    std::expected<void, std::string> message_result;
    std::vector<webview::OpenDialogOptions> opened;
    std::vector<webview::MessageOptions> messages;
};

// Records what it was asked to open or reveal and reports success, without starting any program.
class FakeOpener final : public webview::OpenerUi {
  public:
    std::expected<void, std::string> open_url(const std::string& url) override {
        urls.push_back(url);
        return {};
    }
    std::expected<void, std::string> open_path(const std::string& path) override {
        paths.push_back(path);
        return {};
    }
    std::expected<void, std::string> reveal(std::span<const std::string> items) override {
        // The span does not own its strings, so they are copied to outlast the call.
        revealed.emplace_back(items.begin(), items.end());
        return {};
    }
    std::vector<std::string> urls, paths;
    std::vector<std::vector<std::string>> revealed;
};

// The real capability's tables, an empty page, the fakes and a router the test writes.
struct Host {
    Context context;
    FakeLoop loop;
    FakeWindow window;
    FakeDialogs dialogs;
    FakeOpener opener;
    webview::ResourceTable resources;
    // Declared last and so destroyed first, while the context, the loop and the fakes it was given
    // still exist.
    std::unique_ptr<webview::Runtime> runtime;

    explicit Host(webview::InvokeHandler router,
                  std::vector<std::unique_ptr<webview::Plugin>> plugins = {}) {
        // Filled in before the Runtime is built and its plug-ins are set up.
        context.acl = acl::resolve_main_capability();
        context.config.identifier = "com.brumo.app";
        context.config.version = "0.1.0";
        webview::AppSpec spec;
        spec.plugins = std::move(plugins);
        spec.invoke_handler = std::move(router);
        // The services hold plain pointers into this Host. They stay valid because the mutex in
        // FakeLoop makes a Host impossible to copy or move.
        webview::Services services{nullptr, &dialogs, &opener, &window, &resources};
        runtime =
            std::make_unique<webview::Runtime>(std::move(spec), context, services, loop.poster());
        auto ready = runtime->setup_plugins();
        if (!ready) {
            // Fails the test where the Host is made, with the reason, instead of at some later
            // call.
            throw std::runtime_error(ready.error());
        }
    }

    // Sets just the local flag; the labels and the address keep PageOrigin's defaults.
    static webview::PageOrigin own_page() {
        webview::PageOrigin origin;
        origin.local_page = true;
        return origin;
    }

    // One call from the page; plug-in answers come at once, own commands through the loop.
    Answer call(const std::string& key, nlohmann::json args,
                webview::PageOrigin origin = own_page()) {
        Pending pending;
        runtime->handle_call(key, std::move(args), origin, pending.reply());
        // Returns at once when the answer is already there, as for most plug-in calls.
        loop.run_until([&] { return pending.got(); });
        // Without an answer in time the caller gets a failure that is valid JSON, so text_of gives
        // "no answer" and the test's comparison shows it.
        return pending.got() ? pending.value() : Answer{false, "\"no answer\""};
    }
};

inline std::string text_of(const Answer& answer) {
    // The false turns off exceptions: text that is not JSON gives a discarded value, which is not
    // a string, and comes back unchanged. "\"boom\"" becomes boom, while 7 stays 7.
    auto value = nlohmann::json::parse(answer.json, nullptr, false);
    return value.is_string() ? value.get<std::string>() : answer.json;
}

} // namespace brumo::test
