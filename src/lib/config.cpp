#include "lib/config.hpp"

#include <cctype>

namespace brumo {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_identifier_char(char c) {
    return is_digit(c) || is_alpha(c) || c == '-';
}

// A numeric part: digits only, no leading zero, fits 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers; pre-release numeric identifiers take no leading zero.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) {
            return std::nullopt;
        }
        bool numeric = true;
        for (char c : part) {
            if (!is_identifier_char(c)) {
                return std::nullopt;
            }
            numeric = numeric && is_digit(c);
        }
        if (pre && numeric && part.size() > 1 && part[0] == '0') {
            return std::nullopt;
        }
        out.emplace_back(part);
        if (dot == std::string_view::npos) {
            return out;
        }
        start = dot + 1;
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        auto build = parse_identifiers(text.substr(plus + 1), false);
        if (!build) {
            return std::nullopt;
        }
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre = parse_identifiers(text.substr(dash + 1), true);
        if (!pre) {
            return std::nullopt;
        }
        version.pre = std::move(*pre);
        text = text.substr(0, dash);
    }
    const std::size_t dot1 = text.find('.');
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) {
        return std::nullopt;
    }
    auto major = parse_number(text.substr(0, dot1));
    auto minor = parse_number(text.substr(dot1 + 1, dot2 - dot1 - 1));
    auto patch = parse_number(text.substr(dot2 + 1));
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::optional<Url> parse_url(std::string_view text) {
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0 || !is_alpha(text[0])) {
        return std::nullopt;
    }
    Url url;
    for (char c : text.substr(0, sep)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    url.scheme = lower(text.substr(0, sep));
    std::string_view rest = text.substr(sep + 3);
    const std::size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    rest =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            port = after.substr(1);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    for (char c : host) {
        const bool ok = is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' ||
                        c == '[' || c == ']' || c == ':';
        if (!ok) {
            return std::nullopt;
        }
    }
    url.host = lower(host);
    if (!port.empty()) {
        std::uint32_t value = 0;
        for (char c : port) {
            if (!is_digit(c) ||
                (value = value * 10 + static_cast<std::uint32_t>(c - '0')) > 65535) {
                return std::nullopt;
            }
        }
        url.port = static_cast<std::uint16_t>(value);
    }

    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    for (char c : rest) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return std::nullopt;
        }
    }
    url.path = rest.empty() ? std::string("/") : std::string(rest);
    return url;
}

std::string Url::text() const {
    std::string out = scheme;
    out += "://";
    out += host;
    if (port) {
        out += ':';
        out += std::to_string(*port);
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

} // namespace brumo
