// plugin:webview|..., plugin:app|... and plugin:resources|...; the window's own plug-in is in
// window.cpp.
#include "webview/plugins/core.hpp"

#include "lib/context.hpp"
#include "webview/plugins/args.hpp"
#include "webview/plugins/window_bound.hpp"

#include <cstdint>

namespace brumo::webview::plugins {
namespace {

// Answers questions about the one web view from the state of the window it is bound to. Commands
// without a branch of their own fall through to the not-implemented refusal at the end.
class WebviewPlugin final : public WindowBoundPlugin {
  public:
    std::string_view name() const override { return "webview"; }

  private:
    void invoke_on_window(PluginCall call) override {
        if (call.command == "get_all_webviews") {
            // The inner braces make one object from two key and value pairs, so the page gets a
            // list of one, such as [{"label":"main","windowLabel":"main"}].
            call.resolve(nlohmann::json::array(
                {{{"label", call.webview_label}, {"windowLabel", window_->label()}}}));
            return;
        }
        if (call.command == "webview_size" || call.command == "webview_position") {
            // A page can ask only about the web view it calls from; any other label is refused
            // before size and position are told apart.
            auto label = string_arg(call, "label");
            if (!label) {
                call.reject(label.error());
            } else if (*label != call.webview_label) {
                call.reject("webview not found: " + *label);
            } else if (call.command == "webview_size") {
                // The one web view fills its window.
                call.resolve(size_json(window_->state().inner_size));
            } else {
                // The web view fills its window, so its corner is the window's own origin.
                call.resolve(position_json({0, 0}));
            }
            return;
        }
        if (call.command == "internal_toggle_devtools") {
            call.reject("the developer tools are off in this host");
            return;
        }
        call.reject(not_implemented_text(call.key));
    }
};

// Answers from the application's context, which it borrows: setup stores the pointer, and the
// context must stay valid as long as calls arrive. Without one every command is refused, even
// supports_multiple_windows, whose answer does not depend on it.
class AppPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "app"; }
    std::expected<void, std::string> setup(Services& services) override {
        context_ = services.context;
        return {};
    }
    void invoke(PluginCall call) override {
        if (context_ == nullptr) {
            call.reject(not_implemented_text(call.key));
        } else if (call.command == "name") {
            call.resolve(context_->package.name);
        } else if (call.command == "version") {
            call.resolve(context_->config.version);
        } else if (call.command == "identifier") {
            call.resolve(context_->config.identifier);
        } else if (call.command == "supports_multiple_windows") {
            call.resolve(false);
        } else {
            call.reject(not_implemented_text(call.key));
        }
    }

  private:
    const Context* context_ = nullptr;
};

// Lets the page close an entry of the shared resource table by its id. The null test on the table
// comes before the work is queued, so close uses resources_ without testing it again.
class ResourcesPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "resources"; }
    std::expected<void, std::string> setup(Services& services) override {
        resources_ = services.resources;
        workers_ = services.workers;
        return {};
    }
    void invoke(PluginCall call) override {
        if (call.command != "close" || resources_ == nullptr) {
            call.reject(not_implemented_text(call.key));
            return;
        }
        // In the resource's order: a write to the file sent before the close still lands.
        run_on_workers(workers_, std::move(call), [this](const PluginCall& c) { close(c); });
    }

  private:
    void close(const PluginCall& call) {
        auto rid = required_arg(call, "rid");
        if (!rid) {
            call.reject(rid.error());
            return;
        }
        // A rid that yields no id and an id the table does not close get the same refusal, built
        // from the value the page sent.
        auto id = resource_id(**rid);
        if (!id || !resources_->close(*id)) {
            call.reject(invalid_resource_text(**rid));
            return;
        }
        call.resolve(nullptr);
    }

    ResourceTable* resources_ = nullptr;
    Workers* workers_ = nullptr;
};

} // namespace

std::unique_ptr<Plugin> make_webview_plugin() {
    return std::make_unique<WebviewPlugin>();
}
std::unique_ptr<Plugin> make_app_plugin() {
    return std::make_unique<AppPlugin>();
}
std::unique_ptr<Plugin> make_resources_plugin() {
    return std::make_unique<ResourcesPlugin>();
}

// The caller owns the plug-ins and still has to run setup on them; until then pointers such as
// context_ and resources_ are null.
std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
    std::vector<std::unique_ptr<Plugin>> core;
    core.push_back(make_window_plugin());
    core.push_back(make_webview_plugin());
    core.push_back(make_app_plugin());
    core.push_back(make_resources_plugin());
    return core;
}

} // namespace brumo::webview::plugins
