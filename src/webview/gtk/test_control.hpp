// Test builds only: lets a test drive the real window through standard input, one command per
// line, each answered by one line on standard output:
//   eval <id> <body>      runs <body> as an async function in the page (it may await and
//                         return a value): "EVAL <id> OK <json>" or "EVAL <id> ERR <text>"
//   snapshot <id> <path>  the window as the X server shows it, as PNG: "SNAPSHOT <id> OK|ERR ..."
//   load <id> <uri>       starts a load of <uri> from the host side, as a dropped file does
//   close                 closes the window as its close button does
#pragma once

namespace brumo::webview::gtk::testing {

void install_test_control();

} // namespace brumo::webview::gtk::testing
