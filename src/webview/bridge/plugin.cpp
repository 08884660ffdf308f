/*
 * Supplies the shared pieces that plug-in calls are run and answered with, and assembles plug-ins
 * from callbacks. Work handed to the workers is wrapped so that an escaping panic or exception
 * still becomes a rejection, then queued by its resource id if the call carries a valid one.
 * Handles live in a locked table whose ids the page sends back as numbers. The builder checks the
 * name before it moves its parts into the plug-in.
 */
#include "webview/bridge/plugin.hpp"

#include "lib/panic.hpp"
#include "mp3/json_text.hpp"

#include <algorithm>
#include <array>
#include <atomic>

namespace brumo::webview {

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply reply_once(Reply reply) {
    // The flag is shared because copies of the returned function must count as one: whichever copy
    // answers first wins.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [answered, reply = std::move(reply)](bool ok, std::string json) {
        // exchange sets the flag and returns the old value in one step, so of two threads
        // answering together only one sees false.
        if (!answered->exchange(true)) {
            reply(ok, std::move(json));
        }
    };
}

std::string not_implemented_text(std::string_view key) {
    std::string text = "Command ";
    text += key;
    text += " is not implemented by this host";
    return text;
}

std::string panicked_text(std::string_view key) {
    std::string text = "Command ";
    text += key;
    text += " failed: the host panicked while running it";
    return text;
}

std::optional<std::uint32_t> resource_id(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    std::int64_t id = value.get<std::int64_t>();
    // An unsigned value is compared at its own width, since large ones do not fit the signed id:
    // 2^64 - 1 reads there as -1.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > UINT32_MAX) {
        return std::nullopt;
    }
    if (id < 1 || id > static_cast<std::int64_t>(UINT32_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(id);
}

std::optional<std::uint32_t> named_resource(const nlohmann::json& args) {
    if (!args.is_object()) {
        return std::nullopt;
    }
    auto rid = args.find("rid");
    return rid == args.end() ? std::nullopt : resource_id(*rid);
}

std::string invalid_resource_text(const nlohmann::json& id) {
    // A number or a text as it was sent; an array or object only by its kind, never its
    // contents.
    std::string shown = id.is_structured() ? mp3::describe_json_value(id) : json_text(id);
    return "resource id " + shown + " is invalid";
}

std::optional<std::uint32_t> ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    if (open_.size() >= capacity_) {
        return std::nullopt;
    }
    // Closing gives no id back: after 1 and 2 are opened and 1 is closed, the next handle is 3, so
    // a stale 1 does not reach it.
    std::uint32_t id = next_++;
    open_.emplace_back(id, std::move(resource));
    return id;
}

bool ResourceTable::full() const {
    std::lock_guard lock(mutex_);
    // A snapshot only: another thread may add or close right after, which is why add() repeats the
    // test under its own lock.
    return open_.size() >= capacity_;
}

std::string too_many_resources_text(std::size_t capacity) {
    return "this page holds " + std::to_string(capacity) +
           " open handles, the most it may: close one with plugin:resources|close first";
}

void run_on_workers(Workers* workers, PluginCall call,
                    std::function<void(const PluginCall&)> work) {
    // Read before call is moved into the task, which leaves its args moved-from.
    std::optional<std::uint32_t> resource = named_resource(call.args);
    auto task = [call = std::move(call), work = std::move(work)] {
        try {
            work(call);
        } catch (const PanicUnwind&) {
            // If work answered before it threw, this is a second answer, and the reply_once
            // wrapper that Runtime puts around the reply drops it.
            call.reject(panicked_text(call.key));
        } catch (...) {
            report_escaped_exception(std::current_exception());
            call.reject(panicked_text(call.key));
        }
    };
    if (workers == nullptr) {
        task();
    } else if (resource) {
        workers->post_for_resource(*resource, std::move(task));
    } else {
        workers->post(std::move(task));
    }
}

std::shared_ptr<Resource> ResourceTable::get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, resource] : open_) {
        if (key == id) {
            // The caller shares ownership, so a handle closed meanwhile stays alive until the
            // caller lets go of it.
            return resource;
        }
    }
    return nullptr;
}

bool ResourceTable::close(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(open_.begin(), open_.end(), [id](const auto& e) { return e.first == id; });
    if (it == open_.end()) {
        return false;
    }
    open_.erase(it);
    return true;
}

bool is_core_plugin_name(std::string_view name) {
    static constexpr std::array<std::string_view, 9> names = {
        "app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

class BuiltPlugin final : public Plugin {
  public:
    BuiltPlugin(std::string name, PluginBuilder::Handler handler, PluginBuilder::SetupStep setup,
                PluginBuilder::EventHook on_event)
        : name_(std::move(name)), handler_(std::move(handler)), setup_(std::move(setup)),
          on_event_(std::move(on_event)) {}

    std::string_view name() const override { return name_; }
    std::expected<void, std::string> setup(Services& services) override {
        return setup_ ? setup_(services) : std::expected<void, std::string>{};
    }
    void on_event(RunEvent event) override {
        if (on_event_) {
            on_event_(event);
        }
    }
    void invoke(PluginCall call) override {
        if (handler_) {
            handler_(std::move(call));
        } else {
            call.reject(not_implemented_text(call.key));
        }
    }

  private:
    std::string name_;
    PluginBuilder::Handler handler_;
    PluginBuilder::SetupStep setup_;
    PluginBuilder::EventHook on_event_;
};

// A `|` in the name would break the key, which Runtime splits at its first bar.
bool valid_plugin_name(std::string_view name) {
    if (name.empty() || name.front() == '-') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace

PluginBuilder::PluginBuilder(std::string name) : name_(std::move(name)) {}

PluginBuilder& PluginBuilder::invoke_handler(Handler handler) {
    handler_ = std::move(handler);
    return *this;
}

PluginBuilder& PluginBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

PluginBuilder& PluginBuilder::on_event(EventHook hook) {
    on_event_ = std::move(hook);
    return *this;
}

std::expected<std::unique_ptr<Plugin>, std::string> PluginBuilder::build() {
    if (!valid_plugin_name(name_)) {
        return std::unexpected("plugin name `" + name_ +
                               "` is not valid: use lower-case letters, digits and `-`");
    }
    // Runtime prefers registered plug-ins over the core ones, so a duplicate name would take over
    // the core plug-in's calls.
    if (is_core_plugin_name(name_)) {
        return std::unexpected("plugin name `" + name_ + "` is taken by a core plug-in");
    }
    // The parts are moved out, so a successful build leaves the builder spent, while a refusal
    // above leaves it unchanged.
    return std::make_unique<BuiltPlugin>(std::move(name_), std::move(handler_), std::move(setup_),
                                         std::move(on_event_));
}

} // namespace brumo::webview
