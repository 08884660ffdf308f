#include "webview/assets/assets.hpp"

#include <array>
#include <cctype>

namespace brumo::assets {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// HTML signatures (WHATWG MIME sniffing): after leading white space, one of these compared
// without regard to ASCII case, then a space or ">".
bool looks_like_html(std::span<const std::uint8_t> content) {
    static constexpr std::array<std::string_view, 17> kOpenings = {"<!DOCTYPE HTML",
                                                                   "<HTML",
                                                                   "<HEAD",
                                                                   "<SCRIPT",
                                                                   "<IFRAME",
                                                                   "<H1",
                                                                   "<DIV",
                                                                   "<FONT",
                                                                   "<TABLE",
                                                                   "<A",
                                                                   "<STYLE",
                                                                   "<TITLE",
                                                                   "<B",
                                                                   "<BODY",
                                                                   "<BR",
                                                                   "<P",
                                                                   "<!--"};
    std::size_t i = 0;
    while (i < content.size() && (content[i] == 0x09 || content[i] == 0x0A || content[i] == 0x0C ||
                                  content[i] == 0x0D || content[i] == 0x20)) {
        ++i;
    }
    for (std::string_view opening : kOpenings) {
        if (content.size() - i < opening.size() + 1) {
            continue;
        }
        bool same = true;
        for (std::size_t j = 0; j < opening.size() && same; ++j) {
            same = std::toupper(content[i + j]) == static_cast<unsigned char>(opening[j]);
        }
        const std::uint8_t after = content[i + opening.size()];
        if (same && (after == ' ' || after == '>')) {
            return true;
        }
    }
    return false;
}

bool starts_with(std::span<const std::uint8_t> content, std::string_view magic,
                 std::size_t offset = 0) {
    if (content.size() < offset + magic.size()) {
        return false;
    }
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (content[offset + i] != static_cast<std::uint8_t>(magic[i])) {
            return false;
        }
    }
    return true;
}

// The content's own type when its opening bytes name one; nothing otherwise (plain text
// included, which leaves the choice to the extension).
std::optional<std::string_view> sniff(std::span<const std::uint8_t> content) {
    using namespace std::string_view_literals;
    struct Magic {
        std::string_view bytes;
        std::size_t offset;
        std::string_view type;
    };
    static constexpr std::array<Magic, 13> kMagics = {{
        {"\x89PNG\r\n\x1a\n"sv, 0, "image/png"},
        {"\xFF\xD8\xFF"sv, 0, "image/jpeg"},
        {"GIF87a"sv, 0, "image/gif"},
        {"GIF89a"sv, 0, "image/gif"},
        {"WEBP"sv, 8, "image/webp"},
        {"\x00\x00\x01\x00"sv, 0, "image/vnd.microsoft.icon"},
        {"wOFF"sv, 0, "font/woff"},
        {"wOF2"sv, 0, "font/woff2"},
        {"\x00\x01\x00\x00\x00"sv, 0, "font/ttf"},
        {"OTTO"sv, 0, "font/otf"},
        {"\x00"
         "asm"sv,
         0, "application/wasm"},
        {"%PDF-"sv, 0, "application/pdf"},
        {"ID3"sv, 0, "audio/mpeg"},
    }};
    for (const Magic& magic : kMagics) {
        if (starts_with(content, magic.bytes, magic.offset) &&
            (magic.type != "image/webp" || starts_with(content, "RIFF"))) {
            return magic.type;
        }
    }
    if (looks_like_html(content)) {
        return "text/html";
    }
    return std::nullopt;
}

std::string_view mime_by_extension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return "application/octet-stream";
    }
    const std::string_view ext = path.substr(dot + 1);
    if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl")
        return "text/css";
    if (ext == "csv")
        return "text/csv";
    if (ext == "html")
        return "text/html";
    if (ext == "ico")
        return "image/vnd.microsoft.icon";
    if (ext == "js" || ext == "mjs")
        return "text/javascript";
    if (ext == "json")
        return "application/json";
    if (ext == "jsonld")
        return "application/ld+json";
    if (ext == "mp4")
        return "video/mp4";
    if (ext == "bin")
        return "application/octet-stream";
    if (ext == "rtf")
        return "application/rtf";
    if (ext == "svg")
        return "image/svg+xml";
    if (ext == "txt")
        return "text/plain";
    return "text/html";
}

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = at(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (RFC 3629 table; no overlongs,
        // no surrogates, nothing above U+10FFFF).
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // A maximal invalid prefix becomes one replacement character.
        std::size_t good = 1;
        while (good < length && i + good < bytes.size()) {
            const std::uint8_t b = at(i + good);
            const std::uint8_t lo = good == 1 ? low : 0x80;
            const std::uint8_t hi = good == 1 ? high : 0xBF;
            if (b < lo || b > hi) {
                break;
            }
            ++good;
        }
        if (good == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += kReplacement;
        }
        i += good;
    }
    return out;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return utf8_lossy(bytes);
}

std::string form_key(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/") : key;
}

std::string mime_type(std::string_view path, std::span<const std::uint8_t> content) {
    if (ends_with(path, ".svg")) {
        return "image/svg+xml";
    }
    if (auto sniffed = sniff(content)) {
        return std::string(*sniffed);
    }
    return std::string(mime_by_extension(path));
}

std::expected<Served, std::string> serve(const AssetTable& table, std::string_view request_path) {
    // 1. One trailing slash goes.
    if (!request_path.empty() && request_path.back() == '/') {
        request_path.remove_suffix(1);
    }
    // 2. Decoded as UTF-8, lossily.
    std::string path = percent_decode_lossy(request_path);
    // 3. The root names the shell; otherwise the path is taken without its leading "/".
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }
    // 4.-5. The key and its fallbacks; a body that does not decompress counts as missing.
    std::string chosen;
    std::optional<std::vector<std::uint8_t>> body;
    for (const std::string& candidate :
         {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        chosen = form_key(candidate);
        body = table.get(chosen);
        if (body) {
            break;
        }
    }
    if (!body) {
        std::string error = "asset not found: ";
        error += path;
        return std::unexpected(std::move(error));
    }
    // 7. HTML is served as text: invalid UTF-8 is replaced.
    if (ends_with(chosen, ".html")) {
        const std::string text =
            utf8_lossy(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
        body->assign(text.begin(), text.end());
    }
    // 8. The type follows the request path, not the fallback's key, and the content.
    Served served;
    served.mime_type = mime_type(path, *body);
    served.body = std::move(*body);
    return served;
}

} // namespace brumo::assets
