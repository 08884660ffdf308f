#include "webview/http/test_host.hpp"

#include "lib/context.hpp"
#include "webview/assets/assets.hpp"
#include "webview/bridge/bridge.hpp"
#include "webview/bridge/host_script.hpp"

#include <algorithm>
#include <cstdio>
#include <future>
#include <httplib.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace brumo::webview::http {
namespace {

// What the tests read back: message boxes and the plug-in calls that reach the desktop.
class Recorder {
  public:
    void message(nlohmann::json entry) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(entry));
    }
    void call(std::string key, nlohmann::json args) {
        std::lock_guard lock(mutex_);
        calls_.push_back({{"key", std::move(key)}, {"args", std::move(args)}});
    }
    nlohmann::json messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    nlohmann::json calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void set_picker(std::optional<std::string> folder) {
        std::lock_guard lock(mutex_);
        picker_ = std::move(folder);
    }
    std::optional<std::string> picker() const {
        std::lock_guard lock(mutex_);
        return picker_;
    }

  private:
    mutable std::mutex mutex_;
    nlohmann::json messages_ = nlohmann::json::array();
    nlohmann::json calls_ = nlohmann::json::array();
    std::optional<std::string> picker_;
};

nlohmann::json optional_json(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

class RecordingDialogs final : public DialogUi {
  public:
    explicit RecordingDialogs(Recorder& recorder) : recorder_(recorder) {}

    void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) override {
        recorder_.call("plugin:dialog|open",
                       {{"options",
                         {{"directory", options.directory},
                          {"multiple", options.multiple},
                          {"title", optional_json(options.title)},
                          {"defaultPath", optional_json(options.default_path)}}}});
        auto folder = recorder_.picker();
        done(folder ? std::vector<std::string>{*folder} : std::vector<std::string>{});
    }

    void save(const SaveDialogOptions& options, std::function<void(Chosen)> done) override {
        recorder_.call("plugin:dialog|save",
                       {{"options", {{"defaultPath", optional_json(options.default_path)}}}});
        auto folder = recorder_.picker();
        done(folder ? std::vector<std::string>{*folder} : std::vector<std::string>{});
    }

    void message(const MessageOptions& options,
                 std::function<void(std::expected<void, std::string>)> done) override {
        const char* kind = options.kind == MessageKind::Error     ? "error"
                           : options.kind == MessageKind::Warning ? "warning"
                                                                  : "info";
        recorder_.message({{"message", options.message},
                           {"title", optional_json(options.title)},
                           {"kind", kind}});
        done({});
    }

  private:
    Recorder& recorder_;
};

class RecordingOpener final : public OpenerUi {
  public:
    explicit RecordingOpener(Recorder& recorder) : recorder_(recorder) {}

    std::expected<void, std::string> open_url(const std::string& url) override {
        recorder_.call("plugin:opener|open_url", {{"url", url}});
        return {};
    }
    std::expected<void, std::string> open_path(const std::string& path) override {
        recorder_.call("plugin:opener|open_path", {{"path", path}});
        return {};
    }
    std::expected<void, std::string> reveal(std::span<const std::string> paths) override {
        recorder_.call("plugin:opener|reveal_item_in_dir",
                       {{"paths", std::vector<std::string>(paths.begin(), paths.end())}});
        return {};
    }

  private:
    Recorder& recorder_;
};

// A window of the configured size on one 1920 by 1080 screen, scale 1.
class RecordingWindow final : public WindowControl {
  public:
    RecordingWindow(Recorder& recorder, const WindowConfig& config) : recorder_(recorder) {
        label_ = config.label;
        state_.title = config.title;
        state_.inner_size = {static_cast<std::int64_t>(config.inner_size.width),
                             static_cast<std::int64_t>(config.inner_size.height)};
        state_.outer_size = state_.inner_size;
        state_.resizable = config.resizable;
        state_.focused = true;
    }

    std::string label() const override { return label_; }

    std::expected<void, std::string> set_size(WindowSize size) override {
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|set_size",
                       {{"label", label_},
                        {"value",
                         {{size.logical ? "Logical" : "Physical",
                           {{"width", size.width}, {"height", size.height}}}}}});
        state_.inner_size = {static_cast<std::int64_t>(size.width),
                             static_cast<std::int64_t>(size.height)};
        state_.outer_size = state_.inner_size;
        return {};
    }
    std::expected<void, std::string> set_position(WindowPosition position) override {
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|set_position",
                       {{"label", label_},
                        {"value",
                         {{position.logical ? "Logical" : "Physical",
                           {{"x", position.x}, {"y", position.y}}}}}});
        state_.inner_position = {static_cast<std::int64_t>(position.x),
                                 static_cast<std::int64_t>(position.y)};
        state_.outer_position = state_.inner_position;
        return {};
    }
    std::expected<void, std::string> center() override {
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|center", {{"label", label_}});
        state_.inner_position = {(1920 - state_.inner_size.width) / 2,
                                 (1080 - state_.inner_size.height) / 2};
        state_.outer_position = state_.inner_position;
        return {};
    }
    std::expected<void, std::string> toggle_maximize() override {
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|internal_toggle_maximize", {{"label", label_}});
        state_.maximized = !state_.maximized;
        return {};
    }
    WindowState state() const override {
        std::lock_guard lock(mutex_);
        return state_;
    }
    std::vector<Monitor> monitors() const override { return {screen()}; }
    std::optional<Monitor> current_monitor() const override { return screen(); }
    std::optional<Monitor> primary_monitor() const override { return screen(); }
    std::optional<PhysicalPosition> cursor_position() const override {
        return PhysicalPosition{0, 0};
    }

  private:
    static Monitor screen() {
        Monitor m;
        m.name = "test-host";
        m.size = m.work_area_size = {1920, 1080};
        return m;
    }

    Recorder& recorder_;
    std::string label_;
    mutable std::mutex mutex_;
    WindowState state_;
};

std::string random_token() {
    std::random_device device;
    std::string token;
    static constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        unsigned value = device() & 0xff;
        token += hex[value >> 4];
        token += hex[value & 0xf];
    }
    return token;
}

// Compares without leaving the position of the first difference in the timing.
bool same_token(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

std::string request_path(const httplib::Request& request) {
    // The raw target, so that the asset lookup decodes percent-escapes once, as for the window.
    std::string target = request.target.empty() ? request.path : request.target;
    if (auto query = target.find_first_of("?#"); query != std::string::npos) {
        target.resize(query);
    }
    return target;
}

class TestHost final : public Backend {
  public:
    explicit TestHost(Options options) : options_(std::move(options)) {}

    std::expected<void, std::string> run(AppSpec spec, Context context) override {
        if (context.config.windows.empty()) {
            return std::unexpected(std::string("the configuration names no window"));
        }
        context_ = std::make_unique<Context>(std::move(context));
        recorder_.set_picker(options_.picker_folder);
        dialogs_ = std::make_unique<RecordingDialogs>(recorder_);
        opener_ = std::make_unique<RecordingOpener>(recorder_);
        window_ = std::make_unique<RecordingWindow>(recorder_, context_->config.windows.front());
        Services services{context_.get(), dialogs_.get(), opener_.get(), window_.get(),
                          &resources_};
        // No main loop here: answers go straight back to the waiting HTTP worker.
        runtime_ = std::make_unique<Runtime>(std::move(spec), *context_, services,
                                             [](std::function<void()> task) { task(); });
        if (auto ready = runtime_->setup_plugins(); !ready) {
            return ready;
        }
        token_ = random_token();

        int port = options_.port == 0
                       ? server_.bind_to_any_port(options_.host)
                       : (server_.bind_to_port(options_.host, options_.port) ? options_.port : -1);
        if (port <= 0) {
            return std::unexpected("cannot listen on " + options_.host);
        }
        host_ = options_.host + ":" + std::to_string(port);
        origin_ = "http://" + host_;

        HostScriptConfig script;
        script.transport = HostScriptConfig::Transport::Http;
        script.endpoint = invoke_path;
        script.token = token_;
        script.window_label = context_->config.windows.front().label;
        script.webview_label = script.window_label;
        script.plugins = runtime_->plugin_names();
        script_ = host_page_script(script);

        routes();
        runtime_->emit(RunEvent::Ready);
        if (auto setup = runtime_->run_setup(); !setup) {
            return std::unexpected("Failed to setup app: " + setup.error());
        }
        std::string ready = "BRUMO_TEST_HOST " +
                            nlohmann::json{{"url", origin_ + "/"}, {"token", token_}}.dump() + "\n";
        (void)!::write(STDOUT_FILENO, ready.data(), ready.size());
        if (!server_.listen_after_bind()) {
            return std::unexpected(std::string("the server stopped"));
        }
        return {};
    }

  private:
    // Without the token a request from another origin never reaches the bridge or the test
    // endpoints.
    bool trusted(const httplib::Request& request) const {
        return same_token(request.get_header_value(token_header), token_);
    }

    void routes() {
        // A request for another host name (a name rebound to 127.0.0.1) gets nothing at all:
        // not even the page, which carries the token.
        server_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response) {
                if (request.get_header_value("Host") == host_) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                response.status = 403;
                response.set_content("forbidden", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            });
        server_.Post(invoke_path, [this](const httplib::Request& request,
                                         httplib::Response& response) {
            if (!trusted(request)) {
                response.status = 403;
                response.set_content("forbidden", "text/plain");
                return;
            }
            PageOrigin origin;
            origin.window_label = context_->config.windows.front().label;
            origin.webview_label = origin.window_label;
            std::string from = request.get_header_value("Origin");
            origin.local_page = from == origin_;
            origin.url = from;
            std::promise<std::pair<bool, std::string>> answer;
            auto answered = answer.get_future();
            runtime_->handle_message(request.body, origin, [&answer](bool ok, std::string json) {
                answer.set_value({ok, std::move(json)});
            });
            auto [ok, json] = answered.get();
            std::string envelope = ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":";
            envelope += json;
            envelope += '}';
            response.set_header("Cache-Control", "no-store");
            response.set_content(envelope, "application/json");
        });

        auto test_api = [this](auto handler) {
            return [this, handler](const httplib::Request& request, httplib::Response& response) {
                if (!trusted(request)) {
                    response.status = 403;
                    response.set_content("forbidden", "text/plain");
                    return;
                }
                handler(request, response);
            };
        };
        server_.Get(std::string(test_prefix) + "messages",
                    test_api([this](const httplib::Request&, httplib::Response& response) {
                        response.set_content(recorder_.messages().dump(), "application/json");
                    }));
        server_.Get(std::string(test_prefix) + "calls",
                    test_api([this](const httplib::Request&, httplib::Response& response) {
                        response.set_content(recorder_.calls().dump(), "application/json");
                    }));
        server_.Post(
            std::string(test_prefix) + "picker",
            test_api([this](const httplib::Request& request, httplib::Response& response) {
                auto body = nlohmann::json::parse(request.body, nullptr, false);
                if (!body.is_object() || !body.contains("folder") ||
                    !(body["folder"].is_string() || body["folder"].is_null())) {
                    response.status = 400;
                    response.set_content("expected {\"folder\": text or null}", "text/plain");
                    return;
                }
                recorder_.set_picker(body["folder"].is_null()
                                         ? std::nullopt
                                         : std::optional(body["folder"].get<std::string>()));
                response.set_content("null", "application/json");
            }));

        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            auto served = assets::serve(context_->assets, request_path(request));
            if (!served) {
                response.status = 404;
                response.set_content(served.error(), "text/plain");
                return;
            }
            std::string body(served->body.begin(), served->body.end());
            if (served->mime_type == "text/html") {
                body = inject_host_script(body, script_);
            }
            response.set_header("Cache-Control", "no-store");
            response.set_content(body, served->mime_type.c_str());
        });
    }

    Options options_;
    std::unique_ptr<Context> context_;
    Recorder recorder_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<RecordingOpener> opener_;
    std::unique_ptr<RecordingWindow> window_;
    ResourceTable resources_;
    std::unique_ptr<Runtime> runtime_;
    httplib::Server server_;
    std::string token_;
    std::string host_;
    std::string origin_;
    std::string script_;
};

} // namespace

std::string inject_host_script(std::string_view html, std::string_view script) {
    std::string safe(script);
    // "</" would end the script element early; "<\/" means the same inside JS strings.
    for (std::size_t at = safe.find("</"); at != std::string::npos; at = safe.find("</", at + 3)) {
        safe.replace(at, 2, "<\\/");
    }
    std::string element = "<script>" + safe + "</script>";
    std::string lower(html);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t head = lower.find("<head");
    std::size_t at = head == std::string::npos ? std::string::npos : lower.find('>', head);
    std::string result(html);
    if (at == std::string::npos) {
        return element + result;
    }
    result.insert(at + 1, element);
    return result;
}

Builder default_builder(Options options) {
    return Builder(std::make_unique<TestHost>(std::move(options)));
}

} // namespace brumo::webview::http
