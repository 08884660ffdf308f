#include "mp3/path_text.hpp"

#include "mp3/utf8.hpp"
#include "platform/platform.hpp"

namespace brumo::mp3 {

namespace {

// Strips trailing separators and "." components that follow a separator.
std::string_view trim_trailing(std::string_view s) {
    for (;;) {
        if (s.size() > 1 && s.back() == '/') {
            s.remove_suffix(1);
        } else if (s.size() >= 2 && s.ends_with("/.")) {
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
};

std::optional<LastComponent> last_component(std::string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::string_view s = trim_trailing(path);
    if (s == "/") {
        return LastComponent{{}, {}, true};
    }
    const auto slash = s.rfind('/');
    if (slash == std::string_view::npos) {
        return LastComponent{{}, s, false};
    }
    return LastComponent{s.substr(0, slash + 1), s.substr(slash + 1), false};
}

} // namespace

std::optional<std::string_view> path_file_name(std::string_view path) {
    const auto last = last_component(path);
    if (!last || last->is_root || last->component == "." || last->component == "..") {
        return std::nullopt;
    }
    return last->component;
}

std::optional<std::string_view> path_parent(std::string_view path) {
    const auto last = last_component(path);
    if (!last || last->is_root) {
        return std::nullopt;
    }
    std::string_view rest = last->rest;
    if (rest.empty()) {
        return rest;
    }
    // "a/./b" has the parent "a"; a leading "./" stays as ".".
    return trim_trailing(rest);
}

std::optional<std::string_view> name_extension(std::string_view name) {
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
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    return std::filesystem::path(text);
}

std::filesystem::path fs_join(std::string_view parent, std::string_view name) {
    return std::filesystem::path(parent) / std::filesystem::path(name);
}

bool path_exists(const std::filesystem::path& p) {
    if (p.native().find('\0') != std::string::npos) {
        return false;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(p, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

namespace {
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
