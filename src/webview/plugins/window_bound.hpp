// What the window and webview plug-ins share: both work on the host's one window, and both
// answer sizes and positions in the same JSON form.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace brumo::webview::plugins {

// A plug-in that works on the host's window: it takes the window from the services, and while
// there is none every call is refused with "the host has no window".
class WindowBoundPlugin : public Plugin {
  public:
    std::expected<void, std::string> setup(Services& services) final {
        window_ = services.window;
        return {};
    }
    void invoke(PluginCall call) final {
        if (window_ == nullptr) {
            call.reject("the host has no window");
            return;
        }
        invoke_on_window(std::move(call));
    }

  protected:
    // A call while window_ is set.
    virtual void invoke_on_window(PluginCall call) = 0;

    WindowControl* window_ = nullptr;
};

inline nlohmann::json size_json(const PhysicalSize& size) {
    return {{"width", size.width}, {"height", size.height}};
}

inline nlohmann::json position_json(const PhysicalPosition& position) {
    return {{"x", position.x}, {"y", position.y}};
}

} // namespace brumo::webview::plugins
