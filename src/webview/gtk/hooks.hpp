// A seam for test builds: a callback that gets the window and its web view once the setup
// hook has run. The product never sets it.
#pragma once

#include <functional>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace brumo::webview::gtk::detail {

using ReadyHook = std::function<void(GtkWindow* window, WebKitWebView* view)>;
void set_ready_hook(ReadyHook hook);

} // namespace brumo::webview::gtk::detail
