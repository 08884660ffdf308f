// Test builds only: lets a test drive the real window through standard input, one command per
// line, each answered by one line on standard output:
//   eval <id> <body>      runs <body> as an async function in the page (it may await and
//                         return a value): "EVAL <id> OK <json>" or "EVAL <id> ERR <text>"
//   snapshot <id> <path>  the window as the X server shows it, as PNG: "SNAPSHOT <id> OK|ERR ..."
//   load <id> <uri>       starts a load of <uri> from the host side, as a dropped file does
//   key <id> <keysym>     presses and releases one key (an X keysym name: "a", "BackSpace")
//                         in the web view, through the X server as a keyboard does:
//                         "KEY <id> OK|ERR ..."
//   close                 closes the window as its close button does
// BRUMO_TEST_PAGE_SCRIPT names a file of script that runs in every page at document start,
// after the host's page script and before the page's own (the page benchmark's probe).
#pragma once

namespace brumo::webview::gtk::testing {

void install_test_control();

} // namespace brumo::webview::gtk::testing
