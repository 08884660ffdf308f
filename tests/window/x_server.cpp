/*
 * Runs a virtual X server as a child process and acts on its windows through short-lived Xlib
 * connections. Each free function takes the display name, opens its own connection and closes it
 * before returning, so no X state is shared between calls. Windows are found by walking the tree
 * down from the root and comparing titles. Closing and class lookup share one search that also
 * asks for WM_DELETE_WINDOW, while counting and key presses accept any viewable window with the
 * title. Synthetic input goes to whatever has the focus or the pointer, so that is set and synced
 * before the first press.
 */
#include "x_server.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstring>
#include <functional>
#include <thread>

namespace brumo::test {

XServer::XServer() {
    // -displayfd 1: the server picks a free display and prints its number.
    server_ = std::make_unique<ChildProcess>(ChildProcess::Options{
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
        {},
        {}});
    // Xvfb reports the number once it accepts connections, so waiting for the line also waits for
    // the server to be ready.
    auto line = server_->wait_for_line([](const std::string& l) { return !l.empty(); },
                                       std::chrono::seconds(20));
    // The line holds only the number: "7" becomes ":7". Without a line in time, display_ stays
    // empty.
    if (line) {
        display_ = ":" + *line;
    }
}

namespace {

// The shown window with this title that takes WM_DELETE_WINDOW (GTK also names its hidden
// client-leader window after the program).
bool find_window(Display* display, Window at, const std::string& title, Window& found) {
    // The window itself is tested before its children, depth first, and the first match ends the
    // search.
    char* name = nullptr;
    if (XFetchName(display, at, &name) != 0 && name != nullptr) {
        bool same = title == name;
        XFree(name);
        XWindowAttributes attributes;
        Atom* protocols = nullptr;
        int count = 0;
        bool closable = false;
        // The order matters: attributes and protocols hold values only after their calls succeed.
        // IsViewable means that the window and all its ancestors are mapped.
        if (same && XGetWindowAttributes(display, at, &attributes) != 0 &&
            attributes.map_state == IsViewable &&
            XGetWMProtocols(display, at, &protocols, &count)) {
            Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
            for (int i = 0; i < count; ++i) {
                closable = closable || protocols[i] == delete_window;
            }
            XFree(protocols);
        }
        if (closable) {
            found = at;
            return true;
        }
    }
    // A window with the right title that is hidden or not closable does not end the search; its
    // children are still tried.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, at, &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool hit = false;
    // The loop stops on a hit instead of returning, so that the child list is still freed below.
    for (unsigned int i = 0; i < count && !hit; ++i) {
        hit = find_window(display, children[i], title, found);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return hit;
}

} // namespace

std::string window_class_by_title(const std::string& display_name, const std::string& title) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return {};
    }
    std::string result;
    Window window = 0;
    XClassHint hint{};
    if (find_window(display, DefaultRootWindow(display), title, window) &&
        XGetClassHint(display, window, &hint) != 0) {
        // Xlib allocates both strings and the caller frees them. A null part is written as empty,
        // so "demo" and "Demo" give "demo.Demo".
        result = std::string(hint.res_name ? hint.res_name : "") + "." +
                 (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XCloseDisplay(display);
    return result;
}

namespace {

// Unlike find_window, this visits the whole tree and does not ask for WM_DELETE_WINDOW, so nested
// windows with the same title count separately.
void count_shown(Display* display, Window at, const std::string& title, int& count) {
    char* name = nullptr;
    if (XFetchName(display, at, &name) != 0 && name != nullptr) {
        XWindowAttributes attributes;
        if (title == name && XGetWindowAttributes(display, at, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            ++count;
        }
        XFree(name);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, at, &root, &parent, &children, &n) == 0) {
        return;
    }
    for (unsigned int i = 0; i < n; ++i) {
        count_shown(display, children[i], title, count);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

} // namespace

int count_windows_by_title(const std::string& name, const std::string& title) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        // -1 keeps a display that could not be opened apart from one that shows no such window,
        // which gives 0.
        return -1;
    }
    int count = 0;
    count_shown(display, DefaultRootWindow(display), title, count);
    XCloseDisplay(display);
    return count;
}

// True means that the request was sent, not that the window has gone: the client handles the
// message in its own time.
bool close_window_by_title(const std::string& name, const std::string& title) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    Window window = 0;
    bool found = find_window(display, DefaultRootWindow(display), title, window);
    if (found) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        // Format 32 makes Xlib read the data as longs: the protocol atom first, then the
        // timestamp.
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events it selected.
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return found;
}

bool press_keys_in_window(const std::string& name, const std::string& title,
                          const std::vector<std::string>& keys) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    int count = 0;
    Window window = 0;
    // A std::function lets the lambda call itself. The walk does not stop at a match, so the last
    // one wins; siblings are listed bottom to top, which favours the upper window.
    std::function<void(Window)> find = [&](Window at) {
        char* text = nullptr;
        if (XFetchName(display, at, &text) != 0 && text != nullptr) {
            XWindowAttributes attributes;
            if (title == text && XGetWindowAttributes(display, at, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                window = at;
                ++count;
            }
            XFree(text);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, at, &root, &parent, &children, &n) != 0) {
            for (unsigned int i = 0; i < n; ++i) {
                find(children[i]);
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
    };
    find(DefaultRootWindow(display));
    if (count == 0) {
        XCloseDisplay(display);
        return false;
    }
    // X accepts the focus only for a viewable window, which the search has ensured.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    // XSync waits for the server, not for the application, so the pause gives the latter time to
    // handle its focus event.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string& key : keys) {
        // Only the key itself is pressed, without modifiers: a keysym that needs Shift yields the
        // key's unshifted character.
        KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(display);
    return true;
}

// No window is looked up and no focus is set here. The wheel goes to the window under the point,
// the keys to the current focus.
bool press_with_control(const std::string& name, const std::vector<std::string>& keys, int x,
                        int y) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return false;
    }
    auto pause = [&] {
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // Screen -1 is the one the pointer is on; x and y count from the root window's corner, not
    // from a window's.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    pause();
    KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    for (const std::string& key : keys) {
        KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
        // Control goes down first and up last, so each key event carries the modifier and none
        // stays held for the next step.
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        pause();
    }
    // X reports a wheel step as a press and release of a button, so the same bracket of Control
    // applies.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeButtonEvent(display, 4, True, CurrentTime); // wheel up
    XTestFakeButtonEvent(display, 4, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    pause();
    XCloseDisplay(display);
    return true;
}

} // namespace brumo::test
