// The desktop services of the GTK backend (internal to the backend).
#pragma once

#include "webview/bridge/plugin.hpp"

#include <gtk/gtk.h>

namespace brumo::webview::gtk {

// The dialogs answer through `done`, not through a return value; open and save hand it a Chosen,
// message a plain success or an error text.
class GtkDialogs final : public DialogUi {
  public:
    void set_parent(GtkWindow* parent) { parent_ = parent; }
    void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) override;
    void save(const SaveDialogOptions& options, std::function<void(Chosen)> done) override;
    void message(const MessageOptions& options,
                 std::function<void(std::expected<void, std::string>)> done) override;

  private:
    // Null until set_parent, which stores the plain pointer and takes no reference.
    GtkWindow* parent_ = nullptr;
};

class GtkOpener final : public OpenerUi {
  public:
    std::expected<void, std::string> open_url(const std::string& url) override;
    std::expected<void, std::string> open_path(const std::string& path) override;
    std::expected<void, std::string> reveal(std::span<const std::string> paths) override;
};

// Can be made before the window exists: the label is there from the start, the window comes later
// through set_window. Until then the methods that change the window report an error, and the
// getters that need it answer with defaults or nothing.
class GtkWindowControl final : public WindowControl {
  public:
    explicit GtkWindowControl(std::string label) : label_(std::move(label)) {}
    void set_window(GtkWindow* window) { window_ = window; }

    std::string label() const override { return label_; }
    std::expected<void, std::string> set_size(WindowSize size) override;
    std::expected<void, std::string> set_position(WindowPosition position) override;
    std::expected<void, std::string> center() override;
    std::expected<void, std::string> toggle_maximize() override;
    WindowState state() const override;
    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> current_monitor() const override;
    std::optional<Monitor> primary_monitor() const override;
    std::optional<PhysicalPosition> cursor_position() const override;

  private:
    std::expected<void, std::string> require_window() const;
    // Physical pixels per logical pixel, at least 1, so it can be divided by.
    int scale() const;

    std::string label_;
    GtkWindow* window_ = nullptr;
};

} // namespace brumo::webview::gtk
