// The host's page script (host_script.js), embedded at build time and completed with the
// backend's configuration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brumo::webview {

struct HostScriptConfig {
    enum class Transport { WebKit, Http };
    Transport transport = Transport::WebKit;
    std::string handler = "brumo"; // WebKit: the script message handler's name
    std::string endpoint;          // Http: the bridge's path
    std::string token;             // Http: the per-run token
    std::string window_label = "main";
    std::string webview_label = "main";
    std::vector<std::string> plugins; // registered plug-ins, in order
};

// The source as it stands in host_script.js: one function expression.
std::string_view host_script_source();

// The script a page gets: the source called with the configuration.
std::string host_page_script(const HostScriptConfig& config);

} // namespace brumo::webview
