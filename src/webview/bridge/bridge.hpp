// The bridge between the page and the host: every message passes the access check first and
// then goes to the router (own commands, one at a time on the command thread) or to a
// plug-in (on the thread that delivered it; file work moves on to the worker threads).
// Backends only carry messages and answers.
#pragma once

#include "webview/acl/resolved.hpp"
#include "webview/bridge/app.hpp"
#include "webview/bridge/direct.hpp"
#include "webview/bridge/plugin.hpp"
#include "webview/bridge/task_threads.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::webview {

// Runs a task on the backend's main loop; callable from any thread.
using MainPoster = std::function<void(std::function<void()>)>;

class Runtime {
  public:
    // `context` outlives the runtime; `services.context` is set to it.
    Runtime(AppSpec spec, const Context& context, Services services, MainPoster post_to_main);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Context& context() const { return context_; }
    // Names of the registered plug-ins, in registration order (for the host page script).
    std::vector<std::string> plugin_names() const;

    // Each plug-in's setup step, in registration order; stops at the first failure.
    std::expected<void, std::string> setup_plugins();
    void emit(RunEvent event);
    // The application's setup callback (success when none is set).
    SetupResult run_setup();

    // One message text from the page: {"cmd": key, "args": {...}}. `reply` runs exactly once:
    // on the calling thread when the answer is ready there, through the poster on the main
    // loop when it comes from another thread (own commands, plug-in work on the workers).
    void handle_message(std::string_view text, const PageOrigin& origin, Reply reply);
    void handle_call(std::string key, nlohmann::json args, const PageOrigin& origin, Reply reply);

  private:
    void call_plugin(std::string key, nlohmann::json args, const PageOrigin& origin,
                     acl::CallScope scope, Reply reply);
    void queue_command(std::string name, nlohmann::json args, Reply reply);

    const Context& context_;
    Services services_;
    AppSpec spec_;
    std::vector<std::unique_ptr<Plugin>> core_;
    MainPoster post_to_main_;
    // Declared last: their threads end before the plug-ins they run go away.
    std::unique_ptr<TaskThreads> workers_;
    std::unique_ptr<TaskThreads> commands_;
};

// The parsed form of a message text; the error is the rejection text.
struct Message {
    std::string key;
    nlohmann::json args;
};
std::expected<Message, std::string> parse_message(std::string_view text);

} // namespace brumo::webview
