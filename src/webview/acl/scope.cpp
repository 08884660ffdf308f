#include "webview/acl/scope.hpp"

#include "webview/acl/glob.hpp"
#include "webview/acl/path_parts.hpp"

namespace brumo::acl {
namespace {

enum class Pattern { Absent, Malformed, Present };

// The pattern of a scope entry's `member`, when the entry is for this kind of test.
Pattern entry_pattern(const nlohmann::json& entry, std::string_view member, std::string& out) {
    if (!entry.is_object())
        return Pattern::Malformed;
    auto it = entry.find(member);
    if (it == entry.end())
        return Pattern::Absent;
    if (!it->is_string())
        return Pattern::Malformed;
    out = it->get<std::string>();
    return Pattern::Present;
}

// "$AUDIO/**" -> "<audio folder>/**"; false when the variable cannot be resolved.
bool expand_base_directory(std::string& pattern, const BaseDirectoryResolver& base_dirs) {
    if (pattern.empty() || pattern.front() != '$')
        return true;
    std::size_t end = 1;
    while (end < pattern.size() && !detail::is_separator(pattern[end]))
        ++end;
    if (!base_dirs)
        return false;
    std::optional<std::string> folder = base_dirs(std::string_view(pattern).substr(1, end - 1));
    if (!folder || folder->empty())
        return false;
    // The folder is literal text: each wildcard character in its name goes into a class of its
    // own ("[*]"), so "/home/a[1]" matches itself and not "/home/a1".
    std::string literal;
    for (char c : *folder) {
        if (c == '*' || c == '?' || c == '[') {
            literal += '[';
            literal += c;
            literal += ']';
        } else {
            literal += c;
        }
    }
    pattern = literal + pattern.substr(end);
    return true;
}

template <class Matches>
bool admitted(const CallScope& scope, std::string_view member, Matches matches) {
    bool allowed = false;
    std::string pattern;
    for (const Scope* s : {&scope.command, &scope.global}) {
        for (const nlohmann::json& entry : s->allow) {
            if (entry_pattern(entry, member, pattern) == Pattern::Present &&
                matches(pattern, false))
                allowed = true;
        }
    }
    if (!allowed)
        return false;
    for (const Scope* s : {&scope.command, &scope.global}) {
        for (const nlohmann::json& entry : s->deny) {
            switch (entry_pattern(entry, member, pattern)) {
            case Pattern::Absent:
                break;
            case Pattern::Malformed: // a deny rule that cannot be read refuses
                return false;
            case Pattern::Present:
                if (matches(pattern, true))
                    return false;
            }
        }
    }
    return true;
}

std::string with_subject(std::string_view prefix, std::string_view subject) {
    std::string text(prefix);
    text += subject;
    return text;
}

} // namespace

bool path_allowed(const CallScope& scope, std::string_view path,
                  const BaseDirectoryResolver& base_dirs) {
    if (path.find('\0') != std::string_view::npos)
        return false;
    return admitted(scope, "path", [&](std::string& pattern, bool deny) {
        if (!expand_base_directory(pattern, base_dirs))
            return deny;
        return glob_match(pattern, path, GlobMode::Path);
    });
}

bool url_allowed(const CallScope& scope, std::string_view url) {
    if (url.find('\0') != std::string_view::npos)
        return false;
    return admitted(scope, "url", [&](const std::string& pattern, bool) {
        return glob_match(pattern, url, GlobMode::Text);
    });
}

std::expected<void, std::string> check_fs_path(const CallScope& scope, std::string_view path,
                                               const BaseDirectoryResolver& base_dirs) {
    if (path_allowed(scope, path, base_dirs))
        return {};
    return std::unexpected(with_subject("forbidden path: ", path));
}

std::expected<void, std::string> check_opener_path(const CallScope& scope, std::string_view path) {
    if (path_allowed(scope, path))
        return {};
    return std::unexpected(with_subject("Not allowed to open path ", path));
}

std::expected<void, std::string> check_opener_url(const CallScope& scope, std::string_view url) {
    if (url_allowed(scope, url))
        return {};
    return std::unexpected(with_subject("Not allowed to open url ", url));
}

} // namespace brumo::acl
