/*
 * Runs the three opener commands, each of which hands its work to the host's OpenerUi once the
 * tests here have passed. A call comes in through invoke, where its arguments are read first, then
 * held against the call's scope, and only then is the host asked whether it can open anything. So
 * a call outside its scope gets the scope's refusal even on a host with no opener. setup has to
 * run before the first call, because it supplies the ui_ pointer that the handlers share.
 */
#include "webview/plugins/opener.hpp"

#include "lib/router.hpp"
#include "mp3/json_text.hpp"
#include "webview/acl/scope.hpp"
#include "webview/plugins/args.hpp"

namespace brumo::webview::plugins {
namespace {

class OpenerPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "opener"; }

    // A null opener is not an error here; require_ui turns it into a refusal of the single call.
    std::expected<void, std::string> setup(Services& services) override {
        ui_ = services.opener;
        return {};
    }

    void invoke(PluginCall call) override {
        std::expected<void, std::string> done;
        if (call.command == "open_url") {
            done = open_url(call);
        } else if (call.command == "open_path") {
            done = open_path(call);
        } else if (call.command == "reveal_item_in_dir") {
            done = reveal(call);
        } else {
            done = std::unexpected(not_implemented_text(call.key));
        }
        if (done) {
            call.resolve(nullptr);
        } else {
            call.reject(done.error());
        }
    }

  private:
    // Both tests must pass. The first one sees no scope, so no scope entry can admit a path that
    // it turns down.
    static std::expected<void, std::string> check_path(const acl::CallScope& scope,
                                                       const std::string& path) {
        if (!opens_as_checked(path)) {
            return std::unexpected("Not allowed to open path " + path);
        }
        return acl::check_opener_path(scope, path);
    }

    std::expected<void, std::string> require_ui() const {
        if (ui_ == nullptr) {
            return std::unexpected(std::string("this host opens nothing"));
        }
        return {};
    }

    std::expected<void, std::string> open_url(const PluginCall& call) {
        auto url = string_arg(call, "url");
        if (!url) {
            return std::unexpected(url.error());
        }
        // Two layers: the expected fails on a malformed argument, while the optional inside is
        // empty when no program was named. Hence *with asks whether there is one and **with is its
        // text.
        auto with = optional_string_arg(call, "with");
        if (!with) {
            return std::unexpected(with.error());
        }
        if (auto allowed = acl::check_opener_url(call.scope, *url); !allowed) {
            return allowed;
        }
        if (*with) {
            // The scope admits addresses, not a program of the page's choosing to run.
            return std::unexpected("Not allowed to open url " + *url + " with " + **with);
        }
        if (auto ready = require_ui(); !ready) {
            return ready;
        }
        return ui_->open_url(*url);
    }

    std::expected<void, std::string> open_path(const PluginCall& call) {
        auto path = string_arg(call, "path");
        if (!path) {
            return std::unexpected(path.error());
        }
        auto with = optional_string_arg(call, "with");
        if (!with) {
            return std::unexpected(with.error());
        }
        if (auto allowed = check_path(call.scope, *path); !allowed) {
            return allowed;
        }
        if (*with) {
            return std::unexpected("Not allowed to open path " + *path + " with " + **with);
        }
        if (auto ready = require_ui(); !ready) {
            return ready;
        }
        return ui_->open_path(*path);
    }

    std::expected<void, std::string> reveal(const PluginCall& call) {
        std::vector<std::string> paths;
        if (call.args.is_object() && call.args.contains("paths")) {
            const nlohmann::json& list = call.args["paths"];
            if (!list.is_array()) {
                return std::unexpected(argument_error_text(
                    "paths", call.command, mp3::invalid_type_message(list, "a sequence")));
            }
            for (const auto& item : list) {
                if (!item.is_string()) {
                    return std::unexpected(argument_error_text(
                        "paths", call.command, mp3::invalid_type_message(item, "a string")));
                }
                paths.push_back(item.get<std::string>());
            }
        } else {
            // Reached when there is no "paths" member, to get the usual error text for a missing
            // argument.
            auto path = string_arg(call, "paths");
            if (!path) {
                return std::unexpected(path.error());
            }
        }
        // An empty list would pass the loop below without one test and reach the host.
        if (paths.empty()) {
            return std::unexpected(std::string("no path to reveal"));
        }
        // All paths are tested before the host sees the list, so one refused path refuses the
        // whole call: of two paths with the second refused, neither is revealed.
        for (const std::string& path : paths) {
            if (auto allowed = check_path(call.scope, path); !allowed) {
                return allowed;
            }
        }
        if (auto ready = require_ui(); !ready) {
            return ready;
        }
        return ui_->reveal(paths);
    }

    // Borrowed from the services, never deleted here, so it must outlive the calls.
    OpenerUi* ui_ = nullptr;
};

} // namespace

std::unique_ptr<Plugin> opener_init() {
    return std::make_unique<OpenerPlugin>();
}

} // namespace brumo::webview::plugins
