// Permission manifests of the dialog and opener plug-ins.
#include "webview/acl/manifest_builders.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace brumo::acl::detail {
namespace {

using namespace std::string_view_literals;

// Permission name -> the command it names. Asking, confirming and telling all go through the
// dialog's one message box command; no permission names a command `confirm`.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> dialog_commands{{
    {"ask", "message"},
    {"confirm", "message"},
    {"message", "message"},
    {"open", "open"},
    {"save", "save"},
}};

constexpr std::array dialog_default{"allow-message"sv, "allow-save"sv, "allow-open"sv};

constexpr std::array opener_commands{"open_path"sv, "open_url"sv, "reveal_item_in_dir"sv};
constexpr std::array opener_default_urls{"mailto:*"sv, "tel:*"sv, "http://*"sv, "https://*"sv};
constexpr std::array opener_default{"allow-open-url"sv, "allow-reveal-item-in-dir"sv,
                                    "allow-default-urls"sv};

std::vector<std::string> strings(std::span<const std::string_view> views) {
    return {views.begin(), views.end()};
}

} // namespace

Manifest dialog_manifest() {
    Manifest manifest;
    for (const auto& [name, command] : dialog_commands) {
        add(manifest, allow_permission("allow-" + std::string(name), {command}));
        add(manifest, deny_permission("deny-" + std::string(name), std::span(&command, 1)));
    }
    manifest.default_permission = default_set(strings(dialog_default));
    return manifest;
}

Manifest opener_manifest() {
    Manifest manifest;
    for (const std::string_view& command : opener_commands) {
        std::string name = hyphenate(command);
        add(manifest, allow_permission("allow-" + name, {command}));
        add(manifest, deny_permission("deny-" + name, std::span(&command, 1)));
    }
    Permission urls;
    urls.identifier = "allow-default-urls";
    urls.scope_allow.emplace();
    for (std::string_view pattern : opener_default_urls)
        urls.scope_allow->push_back(nlohmann::json{{"url", pattern}});
    add(manifest, std::move(urls));
    manifest.default_permission = default_set(strings(opener_default));
    return manifest;
}

} // namespace brumo::acl::detail
