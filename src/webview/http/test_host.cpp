/*
 * Runs an app in front of an ordinary HTTP client in place of a desktop window. Its backend builds
 * a runtime whose dialogs, opener and window only record what is asked of them, listens on a port,
 * prints the page's address, and then serves until the listening socket fails. Each request passes
 * a check on its head and is then answered as a bridge call, a test endpoint or a page asset. The
 * recorder is the shared state: bridge calls fill it and tests read it back. Startup order
 * matters, because the page's script needs the plugin names and the address needs the port.
 */
#include "webview/http/test_host.hpp"

#include "lib/context.hpp"
#include "webview/assets/assets.hpp"
#include "webview/bridge/bridge.hpp"
#include "webview/bridge/host_script.hpp"
#include "webview/http/server.hpp"

#include <algorithm>
#include <cstdio>
#include <future>
#include <mutex>
#include <random>
#include <unistd.h>

namespace brumo::webview::http {
namespace {

// What the tests read back: message boxes and the plug-in calls that reach the desktop.
class Recorder {
  public:
    // Connections run on their own threads, so a test may read while a bridge call is adding; each
    // method here takes the lock for that reason.
    void message(nlohmann::json entry) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(entry));
    }
    void call(std::string key, nlohmann::json args) {
        std::lock_guard lock(mutex_);
        // Since calls_ is an array, the two pairs become one object appended to it, such as
        // {"key":"plugin:window|center","args":{"label":"main"}}.
        calls_.push_back({{"key", std::move(key)}, {"args", std::move(args)}});
    }
    // Returns a copy made under the lock, so the caller can turn it into text while other threads
    // go on adding.
    nlohmann::json messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    nlohmann::json calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The folder that later open and save dialogs answer with; no value makes them answer with an
    // empty list. It stays in force until set again, not for one dialog only.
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
    // Starts as an empty array and not as the default null, so that a test reading before the
    // first entry gets "[]".
    nlohmann::json messages_ = nlohmann::json::array();
    nlohmann::json calls_ = nlohmann::json::array();
    std::optional<std::string> picker_;
};

// An absent text becomes JSON null, so the recorded object keeps its key and a test can tell "not
// given" from an empty text.
nlohmann::json optional_json(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Shows nothing: each dialog is recorded and done is called before the method returns, so no user
// is needed to let a call finish.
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
        // The answer holds at most one path, even when the options ask for several or for files;
        // the options affect only the record.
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
        // Kinds other than Error and Warning are recorded as "info".
        const char* kind = options.kind == MessageKind::Error     ? "error"
                           : options.kind == MessageKind::Warning ? "warning"
                                                                  : "info";
        recorder_.message({{"message", options.message},
                           {"title", optional_json(options.title)},
                           {"kind", kind}});
        // An empty expected<void, ...> is the success value, so the caller goes on as after a
        // message that was shown.
        done({});
    }

  private:
    Recorder& recorder_;
};

// Records what would be opened or revealed and reports success; nothing reaches the desktop, and a
// path need not exist.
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
    // The window starts focused, and its outer size equals its inner size because it has no frame.
    // The setters below keep the two equal.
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
        // The window's lock is held while the recorder takes its own, so the recorded order
        // matches the order of the state changes. The recorder never calls back into the window,
        // so the two locks are always taken in this order.
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|set_size",
                       {{"label", label_},
                        {"value",
                         {{size.logical ? "Logical" : "Physical",
                           {{"width", size.width}, {"height", size.height}}}}}});
        // At scale 1 logical and physical sizes are the same numbers, so no conversion is needed;
        // the record above still tells which kind was asked for.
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
        // Half of the space left over on each axis: an 800 by 600 window goes to (1920 - 800) / 2
        // = 560 and (1080 - 600) / 2 = 240.
        state_.inner_position = {(1920 - state_.inner_size.width) / 2,
                                 (1080 - state_.inner_size.height) / 2};
        state_.outer_position = state_.inner_position;
        return {};
    }
    std::expected<void, std::string> toggle_maximize() override {
        std::lock_guard lock(mutex_);
        recorder_.call("plugin:window|internal_toggle_maximize", {{"label", label_}});
        // Only the flag flips; size and position stay as they were, so there is nothing to restore
        // on the second call.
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
    // The one screen behind all three monitor queries. Its work area equals its full size, as if
    // no task bar took space; center() uses the same 1920 and 1080 and must change with it.
    static Monitor screen() {
        Monitor m;
        m.name = "test-host";
        m.size = m.work_area_size = {1920, 1080};
        return m;
    }

    Recorder& recorder_;
    // Written only in the constructor, which is why label() reads it without the lock.
    std::string label_;
    mutable std::mutex mutex_;
    WindowState state_;
};

// Takes the low 8 bits of 32 device values and writes each as two hex digits, high half first:
// 0xa7 gives "a7". The result is 64 characters that need no escaping in a URL, a cookie or JSON.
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
    // A difference in length does return early. That gives away nothing useful, as the tokens made
    // here are always 64 characters; it also keeps the loop within both texts.
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Collects the differing bits of every pair: "ab" against "ac" gives 0, then 0x62 ^ 0x63 =
        // 1, and a bit once set is never cleared.
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

// The name of the page secret's cookie: cookies do not keep ports apart, and two hosts may
// run side by side on one machine.
std::string secret_cookie(int port) {
    return "brumo-secret-" + std::to_string(port);
}

Response forbidden() {
    return text_response(403, "forbidden");
}

// Takes text that is already JSON and sends it unchanged. Caching is turned off because the same
// address gives a different answer as the recorder fills.
Response json_response(std::string json) {
    Response response;
    response.content_type = "application/json";
    response.body = std::move(json);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

// The backend that ties the parts together: run() builds them in order and blocks in the server,
// whose threads call admit() and then, if it lets the request through, answer().
class TestHost final : public Backend {
  public:
    explicit TestHost(Options options)
        : options_(std::move(options)), server_(limits_of(options_)) {}

    std::expected<void, std::string> run(AppSpec spec, Context context) override {
        // Checked first because the code below, and each later bridge call, takes windows.front(),
        // which is undefined on an empty list.
        if (context.config.windows.empty()) {
            return std::unexpected(std::string("the configuration names no window"));
        }
        // The context moves to the heap and stays there, since the runtime and the services hold
        // its address from here on.
        context_ = std::make_unique<Context>(std::move(context));
        recorder_.set_picker(options_.picker_folder);
        dialogs_ = std::make_unique<RecordingDialogs>(recorder_);
        opener_ = std::make_unique<RecordingOpener>(recorder_);
        window_ = std::make_unique<RecordingWindow>(recorder_, context_->config.windows.front());
        Services services{context_.get(), dialogs_.get(), opener_.get(), window_.get(),
                          &resources_};
        // No main loop here: answers go straight back to the waiting connection.
        runtime_ = std::make_unique<Runtime>(std::move(spec), *context_, services,
                                             [](std::function<void()> task) { task(); });
        // Plugins are set up before the port is opened, so a failure here ends the run with no
        // client connected.
        if (auto ready = runtime_->setup_plugins(); !ready) {
            return ready;
        }
        token_ = random_token();
        secret_ = random_token();

        auto port = server_.listen(options_.host, options_.port);
        if (!port) {
            return std::unexpected(port.error());
        }
        // The port actually bound, which differs from the option when that is 0. The Host check,
        // the origin and the cookie's name all depend on it, so they are formed only after
        // listen().
        port_ = *port;
        host_ = options_.host + ":" + std::to_string(port_);
        origin_ = "http://" + host_;

        HostScriptConfig script;
        script.transport = HostScriptConfig::Transport::Http;
        script.endpoint = invoke_path;
        script.token = token_;
        script.window_label = context_->config.windows.front().label;
        script.webview_label = script.window_label;
        script.plugins = runtime_->plugin_names();
        script_ = host_page_script(script);

        runtime_->emit(RunEvent::Ready);
        if (auto setup = runtime_->run_setup(); !setup) {
            return std::unexpected("Failed to setup app: " + setup.error());
        }
        // The secret goes to whoever started the host, on its standard output, and nowhere
        // else: the page's address with it is the only way to the page and its token.
        std::string page = origin_ + "/?" + secret_parameter + "=" + secret_;
        // The line goes out in one direct write, with no stdio buffer to hold it back, and a
        // starter can wait for it: the socket already listens, so a connection made at once waits
        // until serve() accepts it.
        std::string ready =
            "BRUMO_TEST_HOST " + nlohmann::json{{"url", page}, {"token", token_}}.dump() + "\n";
        (void)!::write(STDOUT_FILENO, ready.data(), ready.size());
        // Blocks here for the host's working life. Both callbacks run on connection threads and
        // use this object, so it must outlive them.
        server_.serve([this](const Request& request) { return admit(request); },
                      [this](const Request& request) { return answer(request); });
        return std::unexpected(std::string("the server stopped"));
    }

  private:
    // Static because the constructor calls it while members are still being initialised. Only the
    // head's time can be changed by an option; the other limits keep their defaults.
    static Limits limits_of(const Options& options) {
        Limits limits;
        if (options.head_time) {
            limits.head_time = *options.head_time;
        }
        return limits;
    }

    // A missing header reads as "", which fails on length against the 64-character token.
    bool has_token(const Request& request) const {
        return same_token(request.header(token_header), token_);
    }

    // The query wins over the cookie: a wrong value in the address is refused even when the cookie
    // is right. page() relies on this.
    bool has_secret(const Request& request) const {
        auto given = request.query_value(secret_parameter);
        if (!given) {
            given = request.cookie(secret_cookie(port_));
        }
        return given && same_token(*given, secret_);
    }

    // Runs on the head alone, before a byte of the body is read.
    std::optional<Response> admit(const Request& request) const {
        // A request for another host name (a name rebound to 127.0.0.1) gets nothing at all.
        if (request.header("Host") != host_) {
            return forbidden();
        }
        if (request.path == invoke_path) {
            if (request.method != "POST") {
                return text_response(405, "POST only");
            }
            // Here nullopt means "let it through": the server then reads the body and calls
            // answer().
            return has_token(request) ? std::nullopt : std::optional(forbidden());
        }
        if (request.path.starts_with(test_prefix)) {
            return has_token(request) ? std::nullopt : std::optional(forbidden());
        }
        // The page carries the token: only the one who started the host gets it.
        if (request.method != "GET") {
            return text_response(405, "GET only");
        }
        return has_secret(request) ? std::nullopt : std::optional(forbidden());
    }

    // Tests the paths in the same order as admit(), so each request reaches the handler whose
    // check it passed. A new kind of path has to be added to both.
    Response answer(const Request& request) {
        if (request.path == invoke_path) {
            return invoke(request);
        }
        if (request.path.starts_with(test_prefix)) {
            return test_api(request);
        }
        return page(request);
    }

    Response invoke(const Request& request) {
        PageOrigin origin;
        origin.window_label = context_->config.windows.front().label;
        origin.webview_label = origin.window_label;
        std::string from = request.header("Origin");
        // Local only when the Origin header equals the host's own origin in full; a request
        // without that header counts as not local.
        origin.local_page = from == origin_;
        origin.url = from;
        std::promise<std::pair<bool, std::string>> answer;
        auto answered = answer.get_future();
        // The callback refers to the promise on this stack frame, which stays alive because get()
        // below waits. It must be called exactly once: without a call this connection's thread
        // would wait on, and a second set_value would throw.
        runtime_->handle_message(request.body, origin, [&answer](bool ok, std::string json) {
            answer.set_value({ok, std::move(json)});
        });
        auto [ok, json] = answered.get();
        // The value is already JSON text, so it is wrapped without being parsed: true with 5 gives
        // {"ok":true,"value":5}. A failed call keeps HTTP status 200 and is told apart by "ok".
        json.insert(0, ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":");
        json += '}';
        return json_response(std::move(json));
    }

    Response test_api(const Request& request) {
        // The cut is in range because answer() has already found the prefix at the start of the
        // path.
        std::string name = request.path.substr(std::string_view(test_prefix).size());
        if (request.method == "GET" && name == "messages") {
            return json_response(recorder_.messages().dump());
        }
        if (request.method == "GET" && name == "calls") {
            return json_response(recorder_.calls().dump());
        }
        if (request.method == "POST" && name == "picker") {
            // With exceptions off, malformed text gives a discarded value that is not an object,
            // so it ends in the 400 below like any other wrong shape.
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            // contains() has to come before body["folder"], which on a non-const object would
            // insert a missing key as null and so pass for a deliberate null.
            if (!body.is_object() || !body.contains("folder") ||
                !(body["folder"].is_string() || body["folder"].is_null())) {
                return text_response(400, "expected {\"folder\": text or null}");
            }
            recorder_.set_picker(body["folder"].is_null()
                                     ? std::nullopt
                                     : std::optional(body["folder"].get<std::string>()));
            return json_response("null");
        }
        // A known name with the wrong method ends here too: POST to "messages" gets 404, not 405.
        return text_response(404, "no such test endpoint");
    }

    Response page(const Request& request) {
        // The raw path, so that the asset lookup decodes percent-escapes once, as for the
        // window.
        auto served = assets::serve(context_->assets, request.path);
        if (!served) {
            return text_response(404, served.error());
        }
        Response response;
        response.content_type = served->mime_type;
        response.body.assign(served->body.begin(), served->body.end());
        // Only HTML gets the script; scripts, styles and images go out byte for byte. The page is
        // built anew for each request from the one script_ made in run().
        if (served->mime_type == "text/html") {
            response.body = inject_host_script(response.body, script_);
        }
        response.headers.emplace_back("Cache-Control", "no-store");
        // The secret's presence is enough here: admit() checks the query's value before any
        // cookie, so a request that got this far with the parameter has the right one.
        if (request.query_value(secret_parameter)) {
            // The page's own requests (its script, styles, a reload) carry the secret from
            // here on; other sites' requests never do.
            response.headers.emplace_back("Set-Cookie", secret_cookie(port_) + "=" + secret_ +
                                                            "; Path=/; HttpOnly; SameSite=Strict");
        }
        return response;
    }

    // Declared before server_, whose initialiser reads it; the constructor's parameter has been
    // moved from by then.
    Options options_;
    std::unique_ptr<Context> context_;
    Recorder recorder_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<RecordingOpener> opener_;
    std::unique_ptr<RecordingWindow> window_;
    ResourceTable resources_;
    // Declared after the dialogs, opener, window and resources it is given pointers to, so that it
    // is destroyed before them.
    std::unique_ptr<Runtime> runtime_;
    Server server_;
    // This and the fields below are written in run() before serve() starts and only read
    // afterwards, so the connection threads use them without a lock.
    std::string token_;
    std::string secret_;
    int port_ = 0;
    std::string host_;
    std::string origin_;
    std::string script_;
};

} // namespace

std::string inject_host_script(std::string_view html, std::string_view script) {
    std::string safe(script);
    // "</" would end the script element early; "<\/" means the same inside JS strings.
    for (std::size_t at = safe.find("</"); at != std::string::npos; at = safe.find("</", at + 3)) {
        // The text grows by one character, as "a</b" becomes "a<\/b", and the search resumes at +
        // 3, just past the replacement.
        safe.replace(at, 2, "<\\/");
    }
    std::string element = "<script>" + safe + "</script>";
    std::string lower(html);
    // Lets the search match "<HEAD>" as well. Lowering keeps each byte's place, so an offset found
    // in the copy is valid in the original. The unsigned char matters: tolower on a negative value
    // is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t head = lower.find("<head");
    std::size_t at = head == std::string::npos ? std::string::npos : lower.find('>', head);
    std::string result(html);
    if (at == std::string::npos) {
        // Without a head tag, or when its ">" is missing, the script goes in front of the whole
        // text, so it is never left out.
        return element + result;
    }
    // Right after the tag's ">", attributes included, so the host script runs before the scripts
    // that follow in the page: "<head><title>" becomes "<head><script>...</script><title>".
    result.insert(at + 1, element);
    return result;
}

// The builder takes ownership of the host. Nothing listens yet; the port is opened in run().
Builder default_builder(Options options) {
    return Builder(std::make_unique<TestHost>(std::move(options)));
}

} // namespace brumo::webview::http
