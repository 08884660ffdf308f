#include "webview/acl/resolved.hpp"

#include <algorithm>
#include <stdexcept>

namespace brumo::acl {
namespace {

template <class T> using Read = std::expected<T, std::string>;

struct Leaf {
    std::string_view manifest_key;
    const Permission* permission;
};

std::string_view plugin_name(std::string_view manifest_key) {
    constexpr std::string_view core = "core:";
    return manifest_key.starts_with(core) ? manifest_key.substr(core.size()) : manifest_key;
}

// "core:window:allow-set-size" -> {"core:window", "allow-set-size"}; no ':' names the
// application's own manifest.
std::pair<std::string_view, std::string_view> split_identifier(std::string_view id) {
    std::size_t colon = id.rfind(':');
    if (colon == std::string_view::npos)
        return {app_manifest_key, id};
    return {id.substr(0, colon), id.substr(colon + 1)};
}

std::string qualified(std::string_view manifest_key, std::string_view name) {
    if (manifest_key == app_manifest_key)
        return std::string(name);
    return std::string(manifest_key) + ":" + std::string(name);
}

class Expander {
  public:
    explicit Expander(const Manifests& manifests) : manifests_(manifests) {}

    // Appends the permissions that the identifier stands for, sets expanded, each once.
    Read<void> expand(std::string_view manifest_key, std::string_view name,
                      std::vector<Leaf>& out) {
        std::string id = qualified(manifest_key, name);
        if (std::find(stack_.begin(), stack_.end(), id) != stack_.end())
            return std::unexpected("permission sets form a cycle at " + id);
        auto manifest = manifests_.find(manifest_key);
        if (manifest == manifests_.end())
            return std::unexpected("unknown permission " + id + " (no manifest \"" +
                                   std::string(manifest_key) + "\")");
        const Manifest& m = manifest->second;
        const PermissionSet* set = nullptr;
        if (name == "default" && m.default_permission)
            set = &*m.default_permission;
        else if (auto it = m.permission_sets.find(std::string(name)); it != m.permission_sets.end())
            set = &it->second;
        if (set == nullptr) {
            auto it = m.permissions.find(std::string(name));
            if (it == m.permissions.end())
                return std::unexpected("unknown permission " + id);
            bool seen = std::any_of(out.begin(), out.end(),
                                    [&](const Leaf& l) { return l.permission == &it->second; });
            if (!seen)
                out.push_back({manifest->first, &it->second});
            return {};
        }
        stack_.push_back(id);
        for (const std::string& member : set->permissions) {
            auto [key, member_name] =
                member.find(':') == std::string::npos
                    ? std::pair{std::string_view(manifest->first), std::string_view(member)}
                    : split_identifier(member);
            if (auto ok = expand(key, member_name, out); !ok)
                return ok;
        }
        stack_.pop_back();
        return {};
    }

  private:
    const Manifests& manifests_;
    std::vector<std::string> stack_;
};

void append_unique(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
    for (const nlohmann::json& entry : from) {
        if (std::find(to.begin(), to.end(), entry) == to.end())
            to.push_back(entry);
    }
}

void add_scope(Scope& to, const std::optional<std::vector<nlohmann::json>>& allow,
               const std::optional<std::vector<nlohmann::json>>& deny) {
    if (allow)
        append_unique(to.allow, *allow);
    if (deny)
        append_unique(to.deny, *deny);
}

void add_entry(CommandTable& table, std::string key, const ResolvedEntry& entry) {
    std::vector<ResolvedEntry>& list = table[std::move(key)];
    if (std::find(list.begin(), list.end(), entry) == list.end())
        list.push_back(entry);
}

bool names_commands(const Permission& p) {
    return !p.commands_allow.empty() || !p.commands_deny.empty();
}

bool has_scope(const Permission& p) {
    return (p.scope_allow && !p.scope_allow->empty()) || (p.scope_deny && !p.scope_deny->empty());
}

Read<void> resolve_capability(const Manifests& manifests, const Capability& cap, ResolvedAcl& acl,
                              int& next_scope_id) {
    std::vector<ExecutionContext> contexts;
    if (cap.local)
        contexts.push_back({true, {}});
    if (!cap.remote_urls.empty())
        contexts.push_back({false, cap.remote_urls});
    if (contexts.empty())
        return std::unexpected("capability " + cap.identifier + " admits no page");
    if (cap.windows.empty() && cap.webviews.empty())
        return std::unexpected("capability " + cap.identifier + " names no window or web view");

    Expander expander(manifests);
    for (const CapabilityPermission& line : cap.permissions) {
        auto [manifest_key, name] = split_identifier(line.identifier);
        std::vector<Leaf> leaves;
        if (auto ok = expander.expand(manifest_key, name, leaves); !ok)
            return std::unexpected("capability " + cap.identifier + ": " + ok.error());

        // Permissions that name no command widen their plug-in's plug-in-wide scope; the
        // others share one command scope made of their own scopes and the inline one.
        Scope scope;
        add_scope(scope, line.allow, line.deny);
        bool scoped = line.scoped();
        bool any_command = false;
        for (const Leaf& leaf : leaves) {
            const Permission& p = *leaf.permission;
            if (!names_commands(p)) {
                Scope& global = acl.global_scopes[std::string(plugin_name(leaf.manifest_key))];
                add_scope(global, p.scope_allow, p.scope_deny);
                continue;
            }
            any_command = true;
            if (has_scope(p)) {
                scoped = true;
                add_scope(scope, p.scope_allow, p.scope_deny);
            }
        }
        if (!any_command) {
            // An inline scope on scope-only permissions belongs with them.
            if (line.scoped() && !leaves.empty()) {
                Scope& global = acl.global_scopes[std::string(plugin_name(leaves[0].manifest_key))];
                add_scope(global, line.allow, line.deny);
            }
            continue;
        }

        std::optional<int> scope_id;
        if (scoped) {
            scope_id = next_scope_id++;
            acl.command_scopes.emplace(*scope_id, std::move(scope));
        }
        for (const ExecutionContext& context : contexts) {
            ResolvedEntry entry{context, cap.windows, cap.webviews, scope_id};
            for (const Leaf& leaf : leaves) {
                for (const std::string& command : leaf.permission->commands_allow)
                    add_entry(acl.allowed, command_key(leaf.manifest_key, command), entry);
                for (const std::string& command : leaf.permission->commands_deny)
                    add_entry(acl.denied, command_key(leaf.manifest_key, command), entry);
            }
        }
    }
    return {};
}

} // namespace

std::string command_key(std::string_view manifest_key, std::string_view command) {
    if (manifest_key == app_manifest_key)
        return std::string(command);
    std::string key = "plugin:";
    key += plugin_name(manifest_key);
    key += '|';
    key += command;
    return key;
}

std::string_view plugin_of_key(std::string_view key) {
    constexpr std::string_view prefix = "plugin:";
    if (!key.starts_with(prefix))
        return {};
    std::size_t bar = key.find('|', prefix.size());
    if (bar == std::string_view::npos)
        return {};
    return key.substr(prefix.size(), bar - prefix.size());
}

std::expected<ResolvedAcl, std::string> resolve(const Manifests& manifests,
                                                const std::vector<Capability>& capabilities) {
    ResolvedAcl acl;
    int next_scope_id = 1;
    for (const Capability& cap : capabilities) {
        if (auto ok = resolve_capability(manifests, cap, acl, next_scope_id); !ok)
            return std::unexpected(ok.error());
    }
    return acl;
}

std::expected<ResolvedAcl, std::string> try_resolve_main_capability() {
    auto manifests = load_builtin_manifests();
    if (!manifests)
        return std::unexpected(manifests.error());
    auto cap = main_capability();
    if (!cap)
        return std::unexpected(cap.error());
    return resolve(*manifests, {*cap});
}

ResolvedAcl resolve_main_capability() {
    auto acl = try_resolve_main_capability();
    if (!acl)
        throw std::logic_error(acl.error());
    return std::move(*acl);
}

} // namespace brumo::acl
