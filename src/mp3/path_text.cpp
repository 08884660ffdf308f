/*
 * Splits path texts into parent and name, and builds the file-system paths the commands work on.
 * Splitting measures the root first, trims trailing separators and "." steps down to that floor,
 * then cuts at the last separator left. The parts are views into the caller's text, so that text
 * must outlive them. A move checks its source and tests the target first, but relies on the final
 * non-replacing move, because the target can change after the test.
 */
#include "mp3/path_text.hpp"

#include "mp3/utf8.hpp"
#include "platform/platform.hpp"

namespace brumo::mp3 {

namespace {

using platform::PathStyle;

bool is_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the root at the start of `s`, which a parent keeps whole and no trimming enters:
// "/" on Linux; on Windows a drive ("C:", with the separators after it), a share
// ("\\server\share" or "//server/share", with the separators after it), the extended forms
// "\\?\C:\" and "\\?\UNC\server\share\", or a lone leading separator.
std::size_t root_length(std::string_view s, PathStyle style) {
    if (style == PathStyle::posix) {
        return s.starts_with('/') ? 1 : 0;
    }
    const auto sep = [&](std::size_t i) { return i < s.size() && is_separator(s[i], style); };
    const auto skip_separators = [&](std::size_t i) {
        while (sep(i)) {
            ++i;
        }
        return i;
    };
    const auto skip_component = [&](std::size_t i) {
        while (i < s.size() && !sep(i)) {
            ++i;
        }
        return i;
    };
    const auto drive_at = [&](std::size_t i) {
        return i + 1 < s.size() && is_letter(s[i]) && s[i + 1] == ':';
    };
    if (drive_at(0)) {
        return skip_separators(2);
    }
    if (sep(0) && sep(1)) {
        std::size_t i = 2;
        if (i + 1 < s.size() && (s[i] == '?' || s[i] == '.') && sep(i + 1)) {
            i += 2; // "\\?\" or "\\.\"
            if (drive_at(i)) {
                return skip_separators(i + 2);
            }
            // The enclosing test proved i + 2 <= s.size(), so substr cannot throw here. For
            // "\\?\UNC\srv\sh\a", i goes from 4 to 8, and the server and share steps end at a root
            // of 15, leaving "a".
            if (s.substr(i).starts_with("UNC") && sep(i + 3)) {
                i += 4;
            } else {
                return skip_separators(skip_component(i));
            }
        }
        // Server and share.
        i = skip_component(i);
        i = skip_separators(i);
        i = skip_component(i);
        return skip_separators(i);
    }
    return sep(0) ? 1 : 0;
}

// Strips trailing separators and "." components that follow a separator, never into the root.
std::string_view trim_trailing(std::string_view s, std::size_t root, PathStyle style) {
    // A pass removes one character, so mixed endings unwind in turn: "a/./" becomes "a/.", then
    // "a/", then "a". "./" stops at ".", which has no separator before it.
    for (;;) {
        if (s.size() > std::max<std::size_t>(root, 1) && is_separator(s.back(), style)) {
            s.remove_suffix(1);
        } else if (s.size() >= 2 && s.size() > root && s.back() == '.' &&
                   is_separator(s[s.size() - 2], style)) {
            s.remove_suffix(1);
        } else {
            return s;
        }
    }
}

struct LastComponent {
    std::string_view rest;      // the text before the component (separators not yet trimmed)
    std::string_view component; // "" for the root itself
    bool is_root = false;
    std::size_t root = 0; // length of the root at the start
};

std::optional<LastComponent> last_component(std::string_view path, PathStyle style) {
    if (path.empty()) {
        return std::nullopt;
    }
    const std::size_t root = root_length(path, style);
    std::string_view s = trim_trailing(path, root, style);
    // Nothing is left past the root: on Windows "C:/." trims to "C:/", 3 characters with a root of
    // 3.
    if (s.size() <= root) {
        return LastComponent{{}, {}, true, root};
    }
    std::size_t at = s.size();
    // The scan stops at the root, not at 0, so on Windows "C:a" gives the name "a" and the rest
    // "C:" with no separator between them.
    while (at > root && !is_separator(s[at - 1], style)) {
        --at;
    }
    return LastComponent{s.substr(0, at), s.substr(at), false, root};
}

} // namespace

std::optional<std::string_view> path_file_name(std::string_view path, PathStyle style) {
    const auto last = last_component(path, style);
    // Trimming drops "." only after a separator, so a path that is just "." still arrives here as
    // a component.
    if (!last || last->is_root || last->component == "." || last->component == "..") {
        return std::nullopt;
    }
    return last->component;
}

std::optional<std::string_view> path_parent(std::string_view path, PathStyle style) {
    const auto last = last_component(path, style);
    if (!last || last->is_root) {
        return std::nullopt;
    }
    std::string_view rest = last->rest;
    // Happens only for a bare name without a root. The empty view is a valid relative parent,
    // while nullopt means there is none.
    if (rest.empty()) {
        return rest;
    }
    // "a/./b" has the parent "a"; a leading "./" stays as "."; a root stays whole.
    return trim_trailing(rest, last->root, style);
}

std::optional<std::string_view> name_extension(std::string_view name) {
    // The last dot of ".." is at index 1, so the leading-dot test below would miss it and report
    // an empty extension.
    if (name == "..") {
        return std::nullopt;
    }
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    return name.substr(dot + 1);
}

std::string_view name_stem(std::string_view name) {
    if (name == "..") {
        return name;
    }
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return name;
    }
    return name.substr(0, dot);
}

// ".mp3" alone passes, although name_extension finds no extension in it, so rename_mp3_file
// appends nothing to that name.
bool ends_with_mp3(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - 4);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return tail[0] == '.' && lower(tail[1]) == 'm' && lower(tail[2]) == 'p' && tail[3] == '3';
}

std::expected<std::filesystem::path, std::error_code> fs_path(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return std::unexpected(platform::invalid_name_error());
    }
    return platform::path_from_utf8(text);
}

std::expected<std::filesystem::path, std::error_code> checked_path(std::filesystem::path p) {
    if (p.native().find(std::filesystem::path::value_type{}) !=
        std::filesystem::path::string_type::npos) {
        return std::unexpected(platform::invalid_name_error());
    }
    return p;
}

std::expected<std::filesystem::path, std::error_code> file_to_move(std::string_view text) {
    auto path = fs_path(text);
    if (path) {
        if (const auto refusal = platform::not_a_file_error(*path)) {
            return std::unexpected(refusal);
        }
    }
    return path;
}

// An absolute name replaces the parent under operator/. An empty name, as organize_mp3 passes for
// a blank artist, only ends the parent with a separator, so it still names the same folder; if
// both are empty, so is the result.
std::filesystem::path fs_join(std::string_view parent, std::string_view name) {
    return platform::path_from_utf8(parent) / platform::path_from_utf8(name);
}

// Any query error also gives false, as does a link whose target is missing, so false does not
// prove that the name is free. Callers still need move_without_replacing.
bool path_exists(const std::filesystem::path& p) {
    if (!checked_path(p)) {
        return false;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(p, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

namespace {
// One hook for the whole process, built on first use and read without a lock, so it must not be
// set while another thread moves a file.
std::function<void(const std::filesystem::path&)>& before_move_hook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}
} // namespace

void testing::set_before_move(std::function<void(const std::filesystem::path& to)> hook) {
    before_move_hook() = std::move(hook);
}

std::expected<void, std::error_code> move_without_replacing(const std::filesystem::path& from,
                                                            const std::filesystem::path& to) {
    if (const auto& hook = before_move_hook()) {
        hook(to);
    }
    return platform::move_no_replace(from, to);
}

std::string display_join(std::string_view parent, std::string_view name) {
    // A bare name has an empty parent; joining must not turn it into an absolute path.
    if (parent.empty()) {
        return utf8_lossy(name);
    }
    return utf8_lossy(platform::join_for_display(parent, name));
}

} // namespace brumo::mp3
