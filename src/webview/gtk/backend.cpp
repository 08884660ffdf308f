// The desktop backend: GTK 3 and WebKitGTK 4.1. The one place that knows their quirks.
#include "webview/gtk/backend.hpp"

#include "lib/context.hpp"
#include "lib/panic.hpp"
#include "webview/assets/assets.hpp"
#include "webview/bridge/bridge.hpp"
#include "webview/bridge/host_script.hpp"
#include "webview/gtk/hooks.hpp"
#include "webview/gtk/services.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <webkit2/webkit2.h>

namespace brumo::webview::gtk {

namespace detail {
namespace {
// Runs the desktop program's window and main loop, and connects the page to the Runtime. The
// backend checks the configuration and makes a Desktop, whose run() sets up the plug-ins and
// enters gtk_main; the window and web view are built from an idle callback inside that loop. Page
// loads are answered from the asset table, and script messages go to the Runtime, whose answers
// return as JSON text. Load and policy signals decide which address counts as the application's
// own. Closing the window or an escaped exception ends the loop, and run() then tells the cases
// apart by two flags.
ReadyHook& ready_hook() {
    static ReadyHook hook;
    return hook;
}
} // namespace
// Replaces the one stored hook without a lock. Desktop::start() reads it once, after setup, so a
// hook set later than that is not called.
void set_ready_hook(ReadyHook hook) {
    ready_hook() = std::move(hook);
}
} // namespace detail

namespace {

// The signal name in create_window() spells this out again after "::", so the two must stay equal
// or messages arrive without a listener.
constexpr const char* message_handler = "brumo";

// Set when a panic unwound to the edge of a callback of the loop; the loop then ends and the
// panic goes on out of run().
std::atomic<bool> loop_panicked{false};

// C frames of GLib lie between the loop and every callback: nothing may unwind through them.
template <typename F> void guarded(F&& body) noexcept {
    // Both handlers set the flag before they quit the loop, because run() reads it as soon as
    // gtk_main returns. A foreign exception is reported here, since run() throws a plain
    // PanicUnwind that no longer carries its details.
    try {
        body();
    } catch (const PanicUnwind&) {
        loop_panicked = true;
        gtk_main_quit();
    } catch (...) {
        report_escaped_exception(std::current_exception());
        loop_panicked = true;
        gtk_main_quit();
    }
}

// Hands a task to the thread of the main loop; GLib allows adding a source from any thread. Tasks
// share one priority, so they run in the order they were added. An exception from a task ends the
// loop through guarded().
void post_to_main(std::function<void()> task) {
    // GLib carries only a pointer, so the task moves to the heap. The source owns it from here,
    // and the destroy callback below deletes it once the source is removed.
    auto* heap = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            guarded([data] { (*static_cast<std::function<void()>*>(data))(); });
            // One run per task: removing the source also triggers the delete.
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool is_page_origin(const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    if (origin == nullptr) {
        return false;
    }
    const char* protocol = webkit_security_origin_get_protocol(origin);
    const char* host = webkit_security_origin_get_host(origin);
    // Port 0 is WebKit's answer for an address that names no port.
    bool own = protocol != nullptr && host != nullptr && g_strcmp0(protocol, page_scheme) == 0 &&
               g_strcmp0(host, "localhost") == 0 && webkit_security_origin_get_port(origin) == 0;
    // The protocol and host strings belong to the origin, so it is released only after the
    // comparisons.
    webkit_security_origin_unref(origin);
    return own;
}

// Our origin, or an empty frame of the page's own ("about:blank", "about:srcdoc"), which takes
// the origin of the page that made it.
bool stays_in_page_origin(const char* uri) {
    // The two empty documents must match exactly. A null address equals neither and is refused.
    return is_page_origin(uri) || g_strcmp0(uri, "about:blank") == 0 ||
           g_strcmp0(uri, "about:srcdoc") == 0;
}

// An explicit data directory is taken as it is, without the identifier appended. Otherwise, with
// the identifier "app.id" and XDG_DATA_HOME unset, the result is ~/.local/share/app.id.
std::string data_folder(const WindowConfig& window, const AppConfig& app) {
    if (window.data_directory) {
        return *window.data_directory;
    }
    // $XDG_DATA_HOME/<identifier>, like every other program of the desktop.
    char* folder = g_build_filename(g_get_user_data_dir(), app.identifier.c_str(), nullptr);
    // Copied before g_free, because g_build_filename returns memory that the caller owns.
    std::string text = folder;
    g_free(folder);
    return text;
}

// Takes no window configuration: a window with its own data directory still keeps its cache under
// the user's cache folder.
std::string cache_folder(const AppConfig& app) {
    char* folder = g_build_filename(g_get_user_cache_dir(), app.identifier.c_str(), nullptr);
    std::string text = folder;
    g_free(folder);
    return text;
}

// Holds everything the callbacks of the loop need. They get a raw pointer to this object as user
// data, so it must stay at its address for as long as the loop, the view or the web context can
// call back.
class Desktop {
  public:
    // The label is read from context_, not from the moved-from parameter, so context_ must stay
    // declared before window_control_. The window list must not be empty; GtkBackend::run() checks
    // that first.
    Desktop(AppSpec spec, Context context)
        : context_(std::move(context)), spec_(std::move(spec)),
          window_control_(context_.config.windows.front().label) {}

    // Works once per object, as spec_ is moved into the Runtime. Returns an error if plug-in setup
    // fails, before the loop has started; a normal close of the window does not return at all.
    std::expected<void, std::string> run() {
        Services services{&context_, &dialogs_, &opener_, &window_control_, &resources_};
        runtime_ = std::make_unique<Runtime>(std::move(spec_), context_, services, &post_to_main);
        if (auto ready = runtime_->setup_plugins(); !ready) {
            return ready;
        }
        // The window is made inside the running loop, so that a panic in start() can end it with
        // gtk_main_quit. This idle source has a lower priority than those of post_to_main, so
        // tasks posted during plug-in setup run before it.
        g_idle_add(
            [](gpointer self) -> gboolean {
                guarded([self] { static_cast<Desktop*>(self)->start(); });
                return G_SOURCE_REMOVE;
            },
            this);
        gtk_main();
        // Checked before closed_, so a panic wins over a clean exit with code 0 when both flags
        // are set.
        if (loop_panicked) {
            // The hook has reported the panic where it happened; it goes on out of run().
            throw PanicUnwind{};
        }
        if (closed_) {
            runtime_->emit(RunEvent::Exit);
            // _Exit flushes no streams and runs no destructors or atexit handlers, so buffered
            // output must be written out here.
            std::fflush(nullptr);
            // Ends here, never back in main: the command thread may still be in a scan.
            std::_Exit(0);
        }
        return {};
    }

  private:
    const WindowConfig& window_config() const { return context_.config.windows.front(); }

    // The order matters to what each step can use: plug-ins hear Ready before a window exists,
    // while the application's setup and the hook run with the window made and its first load
    // requested. A panic that unwinds from here is caught by guarded() in run().
    void start() {
        runtime_->emit(RunEvent::Ready);
        if (auto made = create_window(); !made) {
            panic("Failed to setup app: " + made.error());
        }
        if (auto setup = runtime_->run_setup(); !setup) {
            panic("Failed to setup app: " + setup.error());
        }
        if (detail::ready_hook()) {
            detail::ready_hook()(window_, view_);
        }
    }

    // Builds from the inside out: storage, web context, script content and settings first, then
    // the view, then the window. The scheme, the script and the signal handlers must all be in
    // place before the load at the end, or the first page would miss them.
    std::expected<void, std::string> create_window() {
        const WindowConfig& config = window_config();

        // An ephemeral manager keeps website data in memory only, so data_directory has no effect
        // for an incognito window.
        WebKitWebsiteDataManager* data =
            config.incognito
                ? webkit_website_data_manager_new_ephemeral()
                : webkit_website_data_manager_new(
                      "base-data-directory", data_folder(config, context_.config).c_str(),
                      "base-cache-directory", cache_folder(context_.config).c_str(), nullptr);
        WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
        // The web context holds its own reference; this drops only the local one.
        g_object_unref(data);
        webkit_web_context_register_uri_scheme(web_context, page_scheme, &Desktop::on_page_request,
                                               this, nullptr);
        // Secure (a secure context: clipboard, media) and with CORS, as module scripts need.
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
        webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        // Connected before the handler is registered, so no message can come in between without a
        // listener.
        g_signal_connect(content, "script-message-with-reply-received::brumo",
                         G_CALLBACK(&Desktop::on_message), this);
        if (!webkit_user_content_manager_register_script_message_handler_with_reply(
                content, message_handler, nullptr)) {
            return std::unexpected(
                std::string("the script message handler could not be registered"));
        }
        HostScriptConfig script_config;
        script_config.transport = HostScriptConfig::Transport::WebKit;
        script_config.handler = message_handler;
        script_config.window_label = config.label;
        script_config.webview_label = config.label;
        script_config.plugins = runtime_->plugin_names();
        std::string script = host_page_script(script_config);
        // Injected at document start, so the bridge exists before the page's own scripts run. Only
        // the top frame gets it. The two null lists set no limit by address.
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);

        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_enable_javascript(settings, config.javascript_enabled);
        // An unset devtools option means off.
        webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
        webkit_settings_set_enable_media(settings, TRUE);
        webkit_settings_set_enable_webaudio(settings, TRUE);
        if (config.user_agent) {
            webkit_settings_set_user_agent(settings, config.user_agent->c_str());
        }
        // Audio plays from data: URLs without a user gesture.
        WebKitWebsitePolicies* policies =
            webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

        // The context, content manager and policies can be given to a view only at construction,
        // hence g_object_new instead of a plain constructor call and later setters. The view takes
        // its own references, and the local ones are dropped right after.
        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                  "user-content-manager", content, "settings",
                                                  settings, "website-policies", policies, nullptr));
        g_object_unref(web_context);
        g_object_unref(content);
        g_object_unref(settings);
        g_object_unref(policies);
        if (view == nullptr) {
            return std::unexpected(std::string("the web view could not be created"));
        }
        view_ = WEBKIT_WEB_VIEW(view);
        // Connected before the load below, so that its commit already records the page's address.
        g_signal_connect(view, "load-changed", G_CALLBACK(&Desktop::on_load_changed), this);
        g_signal_connect(view, "decide-policy", G_CALLBACK(&Desktop::on_decide_policy), this);

        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        if (window == nullptr) {
            return std::unexpected(std::string("the window could not be created"));
        }
        window_ = GTK_WINDOW(window);
        // Applied before the window is shown, so it appears with its final size, state and
        // decorations.
        apply_window_config(config);
        gtk_container_add(GTK_CONTAINER(window), view);
        g_signal_connect(window, "destroy", G_CALLBACK(&Desktop::on_destroy), this);
        dialogs_.set_parent(window_);
        window_control_.set_window(window_);

        std::string url = std::string(page_origin) + "/" + config.url;
        webkit_web_view_load_uri(view_, url.c_str());
        // Showing a window does not show its children. The view is therefore shown even when the
        // window stays hidden, so that showing the window later is enough.
        gtk_widget_show(view);
        if (config.visible) {
            gtk_widget_show(window);
            if (config.focus) {
                gtk_window_present(window_);
            }
        }
        return {};
    }

    void apply_window_config(const WindowConfig& config) {
        gtk_window_set_title(window_, config.title.c_str());
        // GTK sizes are logical pixels, as the configuration's are.
        gtk_window_set_default_size(window_, static_cast<int>(config.inner_size.width),
                                    static_cast<int>(config.inner_size.height));
        // Centring is only the initial placement; an explicit position below is requested after
        // it. On Wayland the compositor places windows, so a move has no effect there.
        gtk_window_set_position(window_, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
        if (config.position) {
            gtk_window_move(window_, static_cast<int>(config.position->x),
                            static_cast<int>(config.position->y));
        }
        GdkGeometry geometry{};
        // GTK reads only the fields whose bit is set. With a minimum of 400 by 300 and no maximum,
        // max_width and max_height stay 0 but are not taken as a limit, because GDK_HINT_MAX_SIZE
        // is missing.
        int hints = 0;
        if (config.min_inner_size) {
            geometry.min_width = static_cast<int>(config.min_inner_size->width);
            geometry.min_height = static_cast<int>(config.min_inner_size->height);
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (config.max_inner_size) {
            geometry.max_width = static_cast<int>(config.max_inner_size->width);
            geometry.max_height = static_cast<int>(config.max_inner_size->height);
            hints |= GDK_HINT_MAX_SIZE;
        }
        if (hints != 0) {
            gtk_window_set_geometry_hints(window_, nullptr, &geometry,
                                          static_cast<GdkWindowHints>(hints));
        }
        gtk_window_set_resizable(window_, config.resizable);
        gtk_window_set_deletable(window_, config.closable);
        gtk_window_set_decorated(window_, config.decorations);
        gtk_window_set_keep_above(window_, config.always_on_top);
        gtk_window_set_keep_below(window_, config.always_on_bottom);
        gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
        gtk_window_set_accept_focus(window_, config.focusable);
        gtk_window_set_focus_on_map(window_, config.focus);
        // Requested before the window is mapped; GTK remembers this and the fullscreen request and
        // applies them when it is shown.
        if (config.maximized) {
            gtk_window_maximize(window_);
        }
        if (config.fullscreen) {
            gtk_window_fullscreen(window_);
        }
        if (context_.default_window_icon && !context_.default_window_icon->rgba.empty()) {
            const Icon& icon = *context_.default_window_icon;
            // Does not copy the pixels: the pixbuf goes on reading from context_, so the icon's
            // buffer must not be changed or freed while the window uses it.
            GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
            // Eight bits for each of four channels, rows without padding. An icon of 64 by 64 has
            // a row stride of 256 bytes and needs 16384 bytes in all.
            GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
                pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
            g_bytes_unref(pixels);
            gtk_window_set_icon(window_, pixbuf);
            g_object_unref(pixbuf);
        }
    }

    // ---- the page's requests and messages ---------------------------------------------

    static void on_page_request(WebKitURISchemeRequest* request, gpointer self) {
        guarded([&] { static_cast<Desktop*>(self)->serve(request); });
    }

    // Answers each request before it returns, either with an error or with the whole asset in
    // memory.
    void serve(WebKitURISchemeRequest* request) {
        // Only the one origin is served; another host under our scheme names nothing.
        if (!is_page_origin(webkit_uri_scheme_request_get_uri(request))) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                                "only brumo://localhost/ is served");
            // WebKit copies the error, so it is freed here; the same holds for the asset error
            // below.
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const char* path = webkit_uri_scheme_request_get_path(request);
        auto served = assets::serve(context_.assets, path != nullptr ? path : "/");
        if (!served) {
            GError* error =
                g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        auto size = static_cast<gint64>(served->body.size());
        // Copies the body, because WebKit reads the stream after this method has returned and
        // served is gone by then.
        GBytes* bytes = g_bytes_new(served->body.data(), served->body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
        // Also as a header, so that the page's own requests see the type as over HTTP.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_replace(headers, "Content-Type", served->mime_type.c_str());
        // The response takes ownership of the headers, which is why they are not released with the
        // other objects below.
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
        guarded([&] { static_cast<Desktop*>(self)->handle_message(value, reply); });
        // Tells WebKit that the message is taken care of, so the answer may come after this
        // callback has returned.
        return TRUE;
    }

    // Passes the page's text to the Runtime and leaves a callback that turns the result into the
    // page's reply. A message that is not a string is refused at once.
    void handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
        if (!jsc_value_is_string(value)) {
            webkit_script_message_reply_return_error_message(reply, "the host takes text messages");
            return;
        }
        char* raw = jsc_value_to_string(value);
        std::string text = raw != nullptr ? raw : "";
        g_free(raw);

        // The context and the reply may be needed after this signal is over, so each gets an extra
        // reference. The callback releases both at its end and must therefore be called exactly
        // once.
        JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
        webkit_script_message_reply_ref(reply);
        // The address and its local flag come from the last committed load, not from the message,
        // so the page cannot choose them. The window and its web view share one label.
        PageOrigin origin{window_config().label, window_config().label, local_page_, page_url_};
        runtime_->handle_message(text, origin, [js, reply](bool ok, std::string json) {
            // The json text is inserted as it is, so it must already be a complete JSON value: 42
            // gives {"ok":true,"value":42}. A failure also reaches the page as a returned value,
            // told apart only by the ok field.
            std::string envelope = ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":";
            envelope += json;
            envelope += '}';
            JSCValue* answer = jsc_value_new_string(js, envelope.c_str());
            webkit_script_message_reply_return_value(reply, answer);
            g_object_unref(answer);
            webkit_script_message_reply_unref(reply);
            g_object_unref(js);
        });
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        if (event != WEBKIT_LOAD_COMMITTED) {
            return;
        }
        // The page that may speak for the application is the one whose load has committed:
        // a navigation that has only started still shows the old page.
        auto* desktop = static_cast<Desktop*>(self);
        const char* uri = webkit_web_view_get_uri(view);
        desktop->page_url_ = uri != nullptr ? uri : "";
        // Stricter than the navigation policy: an empty "about:blank" may load in the window, but
        // it does not count as the local page.
        desktop->local_page_ = is_page_origin(uri);
    }

    // TRUE means the decision was made here; FALSE leaves it to WebKit's default, as for
    // own-origin navigations and for response decisions.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // One window only; links that ask for a new one go to the opener's page script.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // No document of another origin ever shows in the web view, in the window or in a
            // frame: every frame reaches the message handler, and the host can tell only the
            // window's address. A file dropped on the window is refused the same way.
            if (!stays_in_page_origin(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
        }
        return FALSE;
    }

    // Only marks the close and stops the loop. The Exit event and the end of the process follow in
    // run(), once gtk_main has returned.
    static void on_destroy(GtkWidget*, gpointer self) {
        static_cast<Desktop*>(self)->closed_ = true;
        gtk_main_quit();
    }

    // Declared first because window_control_ is initialised from it. The Runtime and the icon's
    // pixbuf also refer to it later.
    Context context_;
    AppSpec spec_;
    GtkDialogs dialogs_;
    GtkOpener opener_;
    GtkWindowControl window_control_;
    ResourceTable resources_;
    // Made in run(), with pointers to the members above, so those must outlive it.
    std::unique_ptr<Runtime> runtime_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    // Written together with page_url_ at each commit. It is false until the first one, so a
    // message before that is not taken as coming from the application's page.
    bool local_page_ = false;
    std::string page_url_;
    bool closed_ = false;
};

class GtkBackend final : public Backend {
  public:
    std::expected<void, std::string> run(AppSpec spec, Context context) override {
        // Desktop takes the first window without asking, in its constructor and later, so an empty
        // list must be stopped here.
        if (context.config.windows.empty()) {
            return std::unexpected(std::string("the configuration names no window"));
        }
        // The program name becomes the window's app id (Wayland) and WM_CLASS (X11), so the
        // desktop ties the window to com.brumo.app.desktop and its icon.
        g_set_prgname(context.config.identifier.c_str());
        // Unlike gtk_init, this returns false instead of ending the process, so the caller gets an
        // error it can report.
        if (!gtk_init_check(nullptr, nullptr)) {
            return std::unexpected(std::string("GTK could not be initialised (no display?)"));
        }
        g_set_application_name(context.config.product_name.c_str());
        // Lives as long as the process: the loop's callbacks point into it.
        auto* desktop = new Desktop(std::move(spec), std::move(context));
        return desktop->run();
    }
};

} // namespace

// Makes only the backend object; GTK is initialised later, in its run().
Builder default_builder() {
    return Builder(std::make_unique<GtkBackend>());
}

} // namespace brumo::webview::gtk
