/*
 * Builds the page's script by dumping the configuration as a JSON object and appending it as the
 * argument of a call to the embedded function expression.
 */
#include "webview/bridge/host_script.hpp"

#include <nlohmann/json.hpp>

namespace brumo::webview {

std::string host_page_script(const HostScriptConfig& config) {
    nlohmann::json settings = {
        {"transport", config.transport == HostScriptConfig::Transport::WebKit ? "webkit" : "http"},
        {"handler", config.handler},
        {"endpoint", config.endpoint},
        {"token", config.token},
        {"windowLabel", config.window_label},
        {"webviewLabel", config.webview_label},
        {"plugins", config.plugins},
    };
    std::string script(host_script_source());
    // Trailing white space and the final line feed of the file stand before the call.
    while (!script.empty() && (script.back() == '\n' || script.back() == ' ')) {
        script.pop_back();
    }
    script += '(';
    script += settings.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    script += ");\n";
    return script;
}

} // namespace brumo::webview
