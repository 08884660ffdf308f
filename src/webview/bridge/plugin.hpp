// Plug-ins of the web-view layer and the desktop services they use. The plug-ins' logic
// (argument reading, scope tests, answers) is backend-neutral; each backend hands them its
// services: the GTK window gives real dialogs and a file manager, the test host records.
#pragma once

#include "webview/acl/check.hpp"
#include "webview/bridge/direct.hpp" // json_string

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo {
struct Context;
}

namespace brumo::webview {

// Answers one pending page call: ok with a JSON success value, or not ok with a JSON error
// value (a JSON string of the error text, as a rule).
using Reply = std::function<void(bool ok, std::string json)>;

// The JSON text of a value; invalid UTF-8 in its strings becomes U+FFFD.
std::string json_text(const nlohmann::json& value);

// Only the first answer reaches the page; later ones are dropped. Safe on any thread.
Reply reply_once(Reply reply);

// One admitted plug-in call.
struct PluginCall {
    std::string key;     // "plugin:dialog|open"
    std::string command; // "open"
    nlohmann::json args; // the page's argument object
    acl::CallScope scope;
    std::string window_label;
    std::string webview_label;
    Reply reply;

    void resolve(const nlohmann::json& value) const { reply(true, json_text(value)); }
    void reject(std::string_view text) const { reply(false, json_string(text)); }
};

// "Command <key> is not implemented by this host": the answer to an admitted key that names
// nothing the host can do.
std::string not_implemented_text(std::string_view key);
// "Command <key> failed: the host panicked while running it": the answer to a call whose work
// panicked (the hook has logged the panic).
std::string panicked_text(std::string_view key);

enum class RunEvent { Ready, Exit };

// ---- desktop services --------------------------------------------------------------------

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool directory = false;
    bool multiple = false;
    bool recursive = false;
    bool can_create_directories = true;
};

struct SaveDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool can_create_directories = true;
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
};

class DialogUi {
  public:
    virtual ~DialogUi() = default;
    // `done` gets the chosen paths (none: cancelled) or a failure text.
    using Chosen = std::expected<std::vector<std::string>, std::string>;
    virtual void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) = 0;
    virtual void save(const SaveDialogOptions& options, std::function<void(Chosen)> done) = 0;
    // Shows a box that does not block the window; `done` runs once it is closed, or with the
    // failure text when it cannot be shown.
    virtual void message(const MessageOptions& options,
                         std::function<void(std::expected<void, std::string>)> done) = 0;
};

class OpenerUi {
  public:
    virtual ~OpenerUi() = default;
    // The system's default handler for a URL or a file.
    virtual std::expected<void, std::string> open_url(const std::string& url) = 0;
    virtual std::expected<void, std::string> open_path(const std::string& path) = 0;
    // The file manager on the items' folder with the items selected.
    virtual std::expected<void, std::string> reveal(std::span<const std::string> paths) = 0;
};

struct PhysicalSize {
    std::int64_t width = 0, height = 0;
};
struct PhysicalPosition {
    std::int64_t x = 0, y = 0;
};
// A size or position as the page sends it: {"Logical": {...}} or {"Physical": {...}}.
struct WindowSize {
    double width = 0, height = 0;
    bool logical = true;
};
struct WindowPosition {
    double x = 0, y = 0;
    bool logical = true;
};

struct Monitor {
    std::optional<std::string> name;
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalSize work_area_size;
    PhysicalPosition work_area_position;
    double scale_factor = 1;
};

// What the window can tell about itself; sizes and positions in physical pixels.
struct WindowState {
    std::string title;
    PhysicalSize inner_size, outer_size;
    PhysicalPosition inner_position, outer_position;
    double scale_factor = 1;
    bool maximized = false, minimized = false, fullscreen = false, focused = false;
    bool visible = true, decorated = true, resizable = true, enabled = true;
    bool maximizable = true, minimizable = true, closable = true, always_on_top = false;
    std::string theme = "light"; // "light" or "dark"
};

class WindowControl {
  public:
    virtual ~WindowControl() = default;
    virtual std::string label() const = 0;
    virtual std::expected<void, std::string> set_size(WindowSize size) = 0;
    virtual std::expected<void, std::string> set_position(WindowPosition position) = 0;
    virtual std::expected<void, std::string> center() = 0;
    virtual std::expected<void, std::string> toggle_maximize() = 0;
    virtual WindowState state() const = 0;
    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;
    virtual std::optional<Monitor> primary_monitor() const = 0;
    virtual std::optional<PhysicalPosition> cursor_position() const = 0;
};

// Open handles that a page holds by number (a file opened through plugin:fs|open), closed by
// plugin:resources|close or at the end of the process.
class Resource {
  public:
    virtual ~Resource() = default;
};

// A resource id as the page sends it: an integer from 1 to 2^32 - 1.
std::optional<std::uint32_t> resource_id(const nlohmann::json& value);
// The valid resource id in the call's "rid" argument, if there is one.
std::optional<std::uint32_t> named_resource(const nlohmann::json& args);
// "resource id <id> is invalid", the value named without writing a page-supplied tree back.
std::string invalid_resource_text(const nlohmann::json& id);

// The handles of one page. It may hold at most `capacity` at a time: each one is an open file
// of the process, and a page that never closes them would otherwise take every descriptor the
// process may have, and with them the scan's, the log's and the saves'.
class ResourceTable {
  public:
    static constexpr std::size_t default_capacity = 64;
    explicit ResourceTable(std::size_t capacity = default_capacity) : capacity_(capacity) {}

    // The new handle's id; nothing when the page already holds `capacity` handles (the
    // resource is then dropped, and with it its file).
    std::optional<std::uint32_t> add(std::shared_ptr<Resource> resource);
    bool full() const;
    std::size_t capacity() const { return capacity_; }
    std::shared_ptr<Resource> get(std::uint32_t id) const;
    bool close(std::uint32_t id);

  private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::uint32_t next_ = 1;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Resource>>> open_;
};

// "this page holds <n> open handles, the most it may: close one with plugin:resources|close
// first", the refusal of one more.
std::string too_many_resources_text(std::size_t capacity);

// The framework's worker threads, for plug-in work that may block (files). Tasks run side by
// side, off the thread that delivered the call; the call's reply takes an answer given there
// back to the main loop.
class Workers {
  public:
    virtual ~Workers() = default;
    virtual void post(std::function<void()> task) = 0;
    // Tasks posted for one resource run one at a time in the order posted (two writes to one
    // open file land as sent, and its close comes after them); others still run beside them.
    virtual void post_for_resource(std::uint32_t id, std::function<void()> task) = 0;
};

// What a backend hands the plug-ins when the application starts. The pointers outlive every
// plug-in call.
struct Services {
    const Context* context = nullptr;
    DialogUi* dialog = nullptr;
    OpenerUi* opener = nullptr;
    WindowControl* window = nullptr;
    ResourceTable* resources = nullptr;
    Workers* workers = nullptr; // set by the runtime
};

// Runs `work` for `call` on the workers, or on the calling thread when there are none (a
// plug-in driven directly, without a runtime). A call that names a resource runs in that
// resource's order (Workers::post_for_resource). A panic or exception that escapes `work`
// answers the call with panicked_text.
void run_on_workers(Workers* workers, PluginCall call, std::function<void(const PluginCall&)> work);

class Plugin {
  public:
    virtual ~Plugin() = default;
    // The name in "plugin:<name>|<command>".
    virtual std::string_view name() const = 0;
    // Once, before the window exists.
    virtual std::expected<void, std::string> setup(Services&) { return {}; }
    virtual void on_event(RunEvent) {}
    // A call that passed the access check; answers through call.reply exactly once, from any
    // thread. Runs on the thread that delivered the message (the GTK main loop, or a test-host
    // worker), so anything that may block belongs on the workers (run_on_workers).
    virtual void invoke(PluginCall call) = 0;
};

// A plug-in assembled from its parts under a name; build() refuses a name that is not a valid
// plug-in name (lower-case ASCII letters, digits and "-", not starting with "-") or that one of
// the host's own plug-ins already uses.
class PluginBuilder {
  public:
    using Handler = std::function<void(PluginCall)>;
    using SetupStep = std::function<std::expected<void, std::string>(Services&)>;
    using EventHook = std::function<void(RunEvent)>;

    explicit PluginBuilder(std::string name);
    PluginBuilder& invoke_handler(Handler handler);
    PluginBuilder& setup(SetupStep step);
    PluginBuilder& on_event(EventHook hook);
    std::expected<std::unique_ptr<Plugin>, std::string> build();

  private:
    std::string name_;
    Handler handler_;
    SetupStep setup_;
    EventHook on_event_;
};

// The names of the host's own plug-ins (window, app, event, webview, ...).
bool is_core_plugin_name(std::string_view name);

} // namespace brumo::webview
