#include "webview/bridge/bridge.hpp"

#include "lib/context.hpp"
#include "lib/panic.hpp"
#include "webview/acl/check.hpp"
#include "webview/plugins/core.hpp"

#include <exception>
#include <thread>

namespace brumo::webview {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";
// Plug-in work that may block runs here, so a slow file never holds the main loop.
constexpr unsigned worker_count = 4;

} // namespace

std::expected<Message, std::string> parse_message(std::string_view text) {
    auto parsed = parse_json_within(text, max_message_depth);
    if (!parsed && parsed.error() == JsonRefusal::TooDeep) {
        // Refused before parsing, and never written back: the value itself is the problem.
        return std::unexpected(too_deep_text());
    }
    if (!parsed || !parsed->is_object()) {
        return std::unexpected("invalid bridge message: not a JSON object");
    }
    nlohmann::json& value = *parsed;
    auto cmd = value.find("cmd");
    if (cmd == value.end() || !cmd->is_string()) {
        return std::unexpected("invalid bridge message: no command key");
    }
    Message message{cmd->get<std::string>(), nlohmann::json::object()};
    if (auto args = value.find("args"); args != value.end() && !args->is_null()) {
        message.args = std::move(*args);
    }
    return message;
}

Runtime::Runtime(AppSpec spec, const Context& context, Services services, MainPoster post_to_main)
    : context_(context), services_(services), spec_(std::move(spec)),
      core_(plugins::make_core_plugins()), post_to_main_(std::move(post_to_main)),
      workers_(std::make_unique<TaskThreads>("brumo-workers", worker_count)),
      commands_(std::make_unique<TaskThreads>("brumo-commands", 1)) {
    services_.context = &context_;
    services_.workers = workers_.get();
}

Runtime::~Runtime() = default;

std::vector<std::string> Runtime::plugin_names() const {
    std::vector<std::string> names;
    for (const auto& plugin : spec_.plugins) {
        names.emplace_back(plugin->name());
    }
    return names;
}

std::expected<void, std::string> Runtime::setup_plugins() {
    for (auto& plugin : core_) {
        if (auto done = plugin->setup(services_); !done) {
            return done;
        }
    }
    for (auto& plugin : spec_.plugins) {
        if (auto done = plugin->setup(services_); !done) {
            return std::unexpected("plugin " + std::string(plugin->name()) + ": " + done.error());
        }
    }
    return {};
}

void Runtime::emit(RunEvent event) {
    for (auto& plugin : spec_.plugins) {
        plugin->on_event(event);
    }
}

SetupResult Runtime::run_setup() {
    if (!spec_.setup) {
        return {};
    }
    App app(context_);
    return spec_.setup(app);
}

void Runtime::handle_message(std::string_view text, const PageOrigin& origin, Reply reply) {
    auto message = parse_message(text);
    if (!message) {
        reply_once(std::move(reply))(false, json_string(message.error()));
        return;
    }
    handle_call(std::move(message->key), std::move(message->args), origin, std::move(reply));
}

void Runtime::handle_call(std::string key, nlohmann::json args, const PageOrigin& origin,
                          Reply reply) {
    reply = reply_once(std::move(reply));
    // The check comes first for every key, own commands included; a refused message reaches
    // neither the router nor a plug-in.
    auto admitted = acl::check(context_.acl, caller_for(key, origin));
    if (!admitted) {
        reply(false, json_string(admitted.error()));
        return;
    }
    if (key.starts_with(plugin_prefix)) {
        call_plugin(std::move(key), std::move(args), origin, admitted->scope(), std::move(reply));
    } else {
        queue_command(std::move(key), std::move(args), std::move(reply));
    }
}

void Runtime::call_plugin(std::string key, nlohmann::json args, const PageOrigin& origin,
                          acl::CallScope scope, Reply reply) {
    std::string_view rest = std::string_view(key).substr(plugin_prefix.size());
    std::size_t bar = rest.find('|');
    Plugin* target = nullptr;
    if (bar != std::string_view::npos) {
        std::string_view name = rest.substr(0, bar);
        for (auto& plugin : spec_.plugins) {
            if (plugin->name() == name) {
                target = plugin.get();
            }
        }
        for (auto& plugin : core_) {
            if (target == nullptr && plugin->name() == name) {
                target = plugin.get();
            }
        }
    }
    if (target == nullptr) {
        reply(false, json_string(not_implemented_text(key)));
        return;
    }
    // An answer given on the delivering thread goes straight back; one from another thread
    // (a worker) travels through the main loop, the only thread that may touch the web view.
    reply = [post = post_to_main_, reply,
             delivering = std::this_thread::get_id()](bool ok, std::string json) {
        if (std::this_thread::get_id() == delivering) {
            reply(ok, std::move(json));
        } else {
            post([reply, ok, json = std::move(json)]() mutable { reply(ok, std::move(json)); });
        }
    };
    PluginCall call{key,
                    std::string(rest.substr(bar + 1)),
                    std::move(args),
                    std::move(scope),
                    origin.window_label,
                    origin.webview_label,
                    reply};
    try {
        target->invoke(std::move(call));
    } catch (const PanicUnwind&) {
        reply(false, json_string(panicked_text(key)));
    } catch (...) {
        report_escaped_exception(std::current_exception());
        reply(false, json_string(panicked_text(key)));
    }
}

void Runtime::queue_command(std::string name, nlohmann::json args, Reply reply) {
    // The answer travels back through the main loop, the only thread that may touch the web
    // view; the command thread only computes it.
    Reply answer = [post = post_to_main_, reply](bool ok, std::string json) {
        post([reply, ok, json = std::move(json)]() mutable { reply(ok, std::move(json)); });
    };
    commands_->post([this, name = std::move(name), args = std::move(args), answer]() mutable {
        CommandRequest request{
            name, Payload{std::move(args)},
            Resolver([answer](bool ok, std::string json) { answer(ok, std::move(json)); })};
        try {
            bool known = spec_.invoke_handler && spec_.invoke_handler(request);
            if (!known) {
                answer(false, json_string(command_not_found_text(name)));
            }
        } catch (const PanicUnwind&) {
            // The hook has logged the panic; the page's call gets an answer instead of staying
            // pending, and the next command runs as usual.
            answer(false, json_string(panicked_text(name)));
        } catch (...) {
            report_escaped_exception(std::current_exception());
            answer(false, json_string(panicked_text(name)));
        }
    });
}

} // namespace brumo::webview
