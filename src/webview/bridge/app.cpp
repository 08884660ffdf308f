#include "webview/bridge/app.hpp"

#include "lib/context.hpp"

#include <set>

namespace brumo::webview {

Builder::Builder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    spec_.plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    spec_.invoke_handler = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupCallback callback) {
    spec_.setup = std::move(callback);
    return *this;
}

std::expected<void, std::string> Builder::run(Context context) {
    if (!backend_) {
        return std::unexpected("the application has no backend");
    }
    std::set<std::string, std::less<>> names;
    for (const auto& plugin : spec_.plugins) {
        if (!plugin) {
            return std::unexpected("a registered plug-in is empty");
        }
        std::string name(plugin->name());
        if (is_core_plugin_name(name)) {
            return std::unexpected("plugin `" + name + "` takes the name of a core plug-in");
        }
        if (!names.insert(name).second) {
            return std::unexpected("plugin `" + name + "` is registered twice");
        }
    }
    return backend_->run(std::move(spec_), std::move(context));
}

} // namespace brumo::webview
