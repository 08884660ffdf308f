/*
 * Turns lines read from standard input into actions on the window and its web view, and writes the
 * outcomes to standard output. Installing it only registers a callback; once the window is ready,
 * the callback stores both pointers, adds the optional page script and sets a watch on standard
 * input. From then on GLib's main loop calls the watch, which reads one line and hands it to the
 * command runner. Script evaluation finishes in a later callback, so its answer can come after
 * those of later commands; the id it carries tells which command it belongs to.
 */
#include "webview/gtk/test_control.hpp"

#include "webview/gtk/hooks.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace brumo::webview::gtk::testing {
namespace {

// Set when the ready hook runs; the watch that leads to their use is added after that, so the
// commands do not check them for null. No reference is held.
GtkWindow* window = nullptr;
WebKitWebView* view = nullptr;

// Keeps the rule of one line per answer: line breaks inside a message or error text become spaces.
// The write call bypasses stdio, so nothing stays in a buffer while the test waits.
void answer(const std::string& line) {
    std::string text = line;
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    text += '\n';
    (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

struct EvalRequest {
    std::string id;
};

// Owns `data` from here on, the EvalRequest that run_command allocated, so it is freed whether the
// script succeeded or threw.
void on_eval_done(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<EvalRequest> request(static_cast<EvalRequest*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (value == nullptr) {
        answer("EVAL " + request->id + " ERR " + (error != nullptr ? error->message : "failed"));
        if (error != nullptr) {
            g_error_free(error);
        }
        return;
    }
    // A function that returns nothing gives undefined, which has no JSON form; it is answered as
    // null.
    std::string json = "null";
    if (!jsc_value_is_undefined(value)) {
        char* text = jsc_value_to_json(value, 0);
        if (text != nullptr) {
            json = text;
            g_free(text);
        }
    }
    g_object_unref(value);
    answer("EVAL " + request->id + " OK " + json);
}

void snapshot(const std::string& id, const std::string& path) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk_window == nullptr) {
        answer("SNAPSHOT " + id + " ERR the window is not shown");
        return;
    }
    int width = gdk_window_get_width(gdk_window);
    int height = gdk_window_get_height(gdk_window);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_window, 0, 0, width, height);
    if (pixbuf == nullptr) {
        answer("SNAPSHOT " + id + " ERR the window could not be read");
        return;
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        answer("SNAPSHOT " + id + " ERR " + (error != nullptr ? error->message : "not saved"));
        if (error != nullptr) {
            g_error_free(error);
        }
        return;
    }
    answer("SNAPSHOT " + id + " OK " + std::to_string(width) + "x" + std::to_string(height));
}

void press_key(const std::string& id, const std::string& name) {
    GdkWindow* toplevel = gtk_widget_get_window(GTK_WIDGET(window));
    KeySym keysym = XStringToKeysym(name.c_str());
    if (toplevel == nullptr || !GDK_IS_X11_WINDOW(toplevel)) {
        answer("KEY " + id + " ERR the window is not shown on X11");
        return;
    }
    Display* display = GDK_WINDOW_XDISPLAY(toplevel);
    // Keycode 0 stands for no key, both for an unknown name and for a symbol the current keyboard
    // layout lacks.
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) {
        answer("KEY " + id + " ERR no key " + name);
        return;
    }
    gtk_widget_grab_focus(GTK_WIDGET(view));
    // As the keyboard does: the window gets the focus, then the key goes through XTEST.
    XSetInputFocus(display, gdk_x11_window_get_xid(toplevel), RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Without the release the X server would take the key as held down.
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Xlib buffers requests; the flush sends them now. OK says that the events went out, not that
    // the page has handled them.
    XFlush(display);
    answer("KEY " + id + " OK");
}

// The page script of BRUMO_TEST_PAGE_SCRIPT, added after the host's (user scripts run in the
// order they were added). The first load has only been asked for when this runs, so it gets
// the script too.
void add_page_script(WebKitWebView* v) {
    const char* file = std::getenv("BRUMO_TEST_PAGE_SCRIPT");
    if (file == nullptr || *file == '\0') {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // file that could not be opened. An empty file passes and adds an empty script.
    if (!in.good() && !in.eof()) {
        answer(std::string("ERROR cannot read ") + file);
        return;
    }
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(v), script);
    webkit_user_script_unref(script);
}

// Splits at the first two spaces, so the argument may contain more: "eval 7 return 1 + 1" gives
// verb "eval", id "7" and argument "return 1 + 1". Missing parts are empty strings.
void run_command(const std::string& line) {
    auto space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    auto split = rest.find(' ');
    std::string id = rest.substr(0, split);
    std::string argument = split == std::string::npos ? "" : rest.substr(split + 1);
    if (verb == "eval") {
        webkit_web_view_call_async_javascript_function(view, argument.c_str(), -1, nullptr, nullptr,
                                                       nullptr, nullptr, &on_eval_done,
                                                       new EvalRequest{id});
    } else if (verb == "snapshot") {
        snapshot(id, argument);
    } else if (verb == "load") {
        // What a file dropped on the window does: a load started by the host, not the page.
        webkit_web_view_load_uri(view, argument.c_str());
        answer("LOAD " + id + " OK");
    } else if (verb == "key") {
        press_key(id, argument);
    } else if (verb == "close") {
        gtk_window_close(window);
    } else {
        answer("ERROR unknown command " + verb);
    }
}

// Handles one line per call and returns whether the watch stays. Input still waiting is read
// before a hang-up is acted on, because G_IO_IN is looked at first; end of file or a read error
// then removes the watch.
gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer) {
    if ((condition & G_IO_IN) != 0) {
        gchar* line = nullptr;
        gsize length = 0;
        GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
        if (status == G_IO_STATUS_NORMAL && line != nullptr) {
            std::string text(line, length);
            g_free(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            if (!text.empty()) {
                run_command(text);
            }
            return G_SOURCE_CONTINUE;
        }
        g_free(line);
        if (status == G_IO_STATUS_AGAIN) {
            return G_SOURCE_CONTINUE;
        }
    }
    // Standard input closed: the test is gone; the window stays until it is closed.
    return G_SOURCE_REMOVE;
}

} // namespace

void install_test_control() {
    detail::set_ready_hook([](GtkWindow* w, WebKitWebView* v) {
        window = w;
        view = v;
        add_page_script(v);
        // The page's console goes to standard output too, for the test's log.
        webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(v),
                                                                    TRUE);
        GIOChannel* channel = g_io_channel_unix_new(STDIN_FILENO);
        // A null encoding passes bytes through unchecked; the default, UTF-8, would make a line
        // with invalid bytes a read error, which ends the watch.
        g_io_channel_set_encoding(channel, nullptr, nullptr);
        g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &on_input,
                       nullptr);
        // Comes last, when the watch is in place.
        answer("TEST-CONTROL READY");
    });
}

} // namespace brumo::webview::gtk::testing
