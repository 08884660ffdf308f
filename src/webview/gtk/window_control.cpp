// The window plug-in's GTK side. GTK works in logical pixels; the page's getters answer in
// physical ones (logical times the scale factor).
#include "webview/gtk/services.hpp"

#include <cmath>

namespace brumo::webview::gtk {
namespace {

// Widened before the multiplication, so that the product cannot overflow an int.
std::int64_t to_physical(int logical, int scale) {
    return static_cast<std::int64_t>(logical) * scale;
}

// A logical value is only rounded, a physical one is divided by the scale first: 801 physical at
// scale 2 is 400.5 and becomes 401, since lround rounds halves away from zero. `scale` must not be
// 0, which GtkWindowControl::scale ensures.
int to_logical(double value, bool logical, int scale) {
    return static_cast<int>(std::lround(logical ? value : value / scale));
}

// Positions and sizes are multiplied by this monitor's own scale: 1920x1080 logical at scale 2 is
// reported as 3840x2160. The work area is the part left free by panels and docks.
Monitor monitor_of(GdkMonitor* monitor) {
    Monitor m;
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    int scale = gdk_monitor_get_scale_factor(monitor);
    if (const char* model = gdk_monitor_get_model(monitor)) {
        m.name = model;
    }
    m.size = {to_physical(geometry.width, scale), to_physical(geometry.height, scale)};
    m.position = {to_physical(geometry.x, scale), to_physical(geometry.y, scale)};
    m.work_area_size = {to_physical(work.width, scale), to_physical(work.height, scale)};
    m.work_area_position = {to_physical(work.x, scale), to_physical(work.y, scale)};
    m.scale_factor = scale;
    return m;
}

} // namespace

std::expected<void, std::string> GtkWindowControl::require_window() const {
    if (window_ == nullptr) {
        return std::unexpected("window not found: " + label_);
    }
    return {};
}

// 1 without a window, so the conversions still work for callers such as cursor_position.
int GtkWindowControl::scale() const {
    return window_ != nullptr ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))) : 1;
}

std::expected<void, std::string> GtkWindowControl::set_size(WindowSize size) {
    if (auto ready = require_window(); !ready) {
        return ready;
    }
    // gtk_window_resize takes only sizes above zero, so a size of 0, or one that rounds to 0,
    // becomes 1.
    int width = std::max(1, to_logical(size.width, size.logical, scale()));
    int height = std::max(1, to_logical(size.height, size.logical, scale()));
    // A window that cannot be resized by the user still takes a size from the program.
    gtk_window_resize(window_, width, height);
    return {};
}

std::expected<void, std::string> GtkWindowControl::set_position(WindowPosition position) {
    if (auto ready = require_window(); !ready) {
        return ready;
    }
    // No lower bound here, unlike for sizes: a monitor to the left of or above the first can have
    // negative coordinates.
    gtk_window_move(window_, to_logical(position.x, position.logical, scale()),
                    to_logical(position.y, position.logical, scale()));
    return {};
}

std::expected<void, std::string> GtkWindowControl::center() {
    if (auto ready = require_window(); !ready) {
        return ready;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the window is realized it has no GdkWindow and so is on no monitor yet; the primary
    // one stands in, and the first in the list when none is marked as primary.
    GdkMonitor* monitor = gdk_window != nullptr
                              ? gdk_display_get_monitor_at_window(display, gdk_window)
                              : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return std::unexpected(std::string("the window is on no monitor"));
    }
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    // All in logical pixels, as gtk_window_move expects. With a work area of 1920x1050 at (0, 30)
    // and a window of 800x600, the window goes to (560, 255). Adding the work area's own offset
    // keeps the window on its monitor when there are several.
    gtk_window_move(window_, work.x + (work.width - width) / 2,
                    work.y + (work.height - height) / 2);
    return {};
}

std::expected<void, std::string> GtkWindowControl::toggle_maximize() {
    if (auto ready = require_window(); !ready) {
        return ready;
    }
    // GTK passes the wish to the window manager, so state may still give the old value right after
    // this returns.
    if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
    return {};
}

// A snapshot that reports no error: without a window it is a WindowState as constructed, and
// without a GdkWindow the positions and the minimized, fullscreen and always-on-top flags keep
// their initial values.
WindowState GtkWindowControl::state() const {
    WindowState s;
    if (window_ == nullptr) {
        return s;
    }
    int factor = scale();
    const char* title = gtk_window_get_title(window_);
    s.title = title != nullptr ? title : "";
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    s.inner_size = {to_physical(width, factor), to_physical(height, factor)};
    // Stands in until the frame is known, which takes a GdkWindow.
    s.outer_size = s.inner_size;
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_))) {
        int x = 0, y = 0;
        gdk_window_get_origin(gdk_window, &x, &y);
        s.inner_position = {to_physical(x, factor), to_physical(y, factor)};
        // The frame includes the title bar and borders that the window manager adds, as far as GDK
        // can learn them.
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk_window, &frame);
        s.outer_position = {to_physical(frame.x, factor), to_physical(frame.y, factor)};
        s.outer_size = {to_physical(frame.width, factor), to_physical(frame.height, factor)};
        GdkWindowState flags = gdk_window_get_state(gdk_window);
        s.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
        s.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        s.always_on_top = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
    }
    s.scale_factor = factor;
    s.maximized = gtk_window_is_maximized(window_);
    s.focused = gtk_window_is_active(window_);
    s.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    s.decorated = gtk_window_get_decorated(window_);
    s.resizable = gtk_window_get_resizable(window_);
    s.closable = gtk_window_get_deletable(window_);
    s.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window_));
    // g_object_get writes a gboolean, which is an int; a bool here would be overwritten past its
    // end.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    s.theme = dark ? "dark" : "light";
    return s;
}

std::vector<Monitor> GtkWindowControl::monitors() const {
    std::vector<Monitor> list;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return list;
    }
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        list.push_back(monitor_of(gdk_display_get_monitor(display, i)));
    }
    return list;
}

// Unlike center, this does not fall back to another monitor: a window that is not realized gives
// nothing.
std::optional<Monitor> GtkWindowControl::current_monitor() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* gdk_window =
        window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    if (display == nullptr || gdk_window == nullptr) {
        return std::nullopt;
    }
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk_window)) {
        return monitor_of(monitor);
    }
    return std::nullopt;
}

std::optional<Monitor> GtkWindowControl::primary_monitor() const {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return std::nullopt;
    }
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Not every desktop marks a primary monitor; the first in the list then counts as it.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return std::nullopt;
    }
    return monitor_of(monitor);
}

std::optional<PhysicalPosition> GtkWindowControl::cursor_position() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Without a window the scale is 1, and the position comes back as GDK gives it.
    int factor = scale();
    return PhysicalPosition{to_physical(x, factor), to_physical(y, factor)};
}

} // namespace brumo::webview::gtk
