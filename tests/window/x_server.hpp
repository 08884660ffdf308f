// A private Xvfb for one window test (1920 by 1080, 24-bit), and what the test does on it as a
// user would: close a window through its window-manager protocol.
#pragma once

#include "child_process.hpp"

#include <memory>
#include <string>
#include <vector>

namespace brumo::test {

class XServer {
  public:
    // Starts Xvfb on a free display; display() is empty when that failed.
    XServer();
    const std::string& display() const { return display_; }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

// Sends WM_DELETE_WINDOW to the top-level window with this title, as a close button does.
// False when no such window is shown.
bool close_window_by_title(const std::string& display, const std::string& title);

// The WM_CLASS "res_name.res_class" of the shown, closable window with this title; empty when
// there is none.
std::string window_class_by_title(const std::string& display, const std::string& title);

// How many shown windows carry this title.
int count_windows_by_title(const std::string& display, const std::string& title);

// Gives the shown window with this title the keyboard focus and presses the keys (keysym
// names) one after the other. False when no such window is shown.
bool press_keys_in_window(const std::string& display, const std::string& title,
                          const std::vector<std::string>& keys);

// Presses Ctrl with each key in turn (X keysym names: "equal", "minus", "KP_Add", ...), then
// turns the wheel up with Ctrl held, at a point inside the window, through the XTEST extension.
bool press_with_control(const std::string& display, const std::vector<std::string>& keys, int x,
                        int y);

} // namespace brumo::test
