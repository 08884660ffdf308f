// The application builder of the web-view layer: plug-ins, the command handler and the setup
// callback are gathered here and handed, with the application context, to a backend (the GTK
// window, or the loopback test host) that runs the event loop.
#pragma once

#include "lib/router.hpp"
#include "webview/bridge/plugin.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brumo {
struct Context;
}

namespace brumo::webview {

// The running application as the setup callback sees it.
class App {
  public:
    explicit App(const Context& context) : context_(context) {}
    const Context& context() const { return context_; }

  private:
    const Context& context_;
};

using SetupResult = std::expected<void, std::string>;
using SetupCallback = std::function<SetupResult(App&)>;
// The own commands' router: true when it knew the name (and answered the call).
using InvokeHandler = std::function<bool(CommandRequest&)>;

// Everything the builder gathered.
struct AppSpec {
    std::vector<std::unique_ptr<Plugin>> plugins; // in registration order
    InvokeHandler invoke_handler;
    SetupCallback setup;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Runs the event loop. The GTK backend ends the process itself when the window is closed
    // (exit code 0); an error means the application could not be built. A panic raised on the
    // loop (a failed set-up included) unwinds out of run().
    virtual std::expected<void, std::string> run(AppSpec spec, Context context) = 0;
};

class Builder {
  public:
    explicit Builder(std::unique_ptr<Backend> backend);
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;
    ~Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupCallback callback);
    // Fails when two plug-ins share a name, a plug-in takes a core plug-in's name, or the
    // backend cannot build the application.
    std::expected<void, std::string> run(Context context);

  private:
    std::unique_ptr<Backend> backend_;
    AppSpec spec_;
};

} // namespace brumo::webview
