// The desktop backend: one GTK 3 window with a WebKitGTK 4.1 web view. Nothing of GTK or
// WebKit shows through this header.
#pragma once

#include "webview/bridge/app.hpp"

namespace brumo::webview::gtk {

// The application builder of the desktop program: its backend opens the window "main" from
// the context's configuration, serves the page from the asset table under the brumo://
// scheme, carries the page's messages to the bridge, and ends the process with exit code 0
// when the window is closed.
Builder default_builder();

// The one origin of the page. It never changes between versions: the page's local storage
// (and with it the settings) belongs to it.
inline constexpr const char* page_scheme = "brumo";
inline constexpr const char* page_origin = "brumo://localhost";

} // namespace brumo::webview::gtk
