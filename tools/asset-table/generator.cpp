/*
 * Packs a folder of files into a lookup table of compressed bodies and CSP hashes, then emits it
 * as C++ source or exposes it in memory. Data runs from collect_files through build_table to
 * either render_source or TableView, which lay out the same fields in the same order. Files are
 * sorted by key, and the index in that order ties together files, bodies and hash slots, so the
 * order must not change once the table is built. An unreadable folder or file, or a failed perfect
 * hash, comes back as an error string instead of a partial table.
 */
#include "generator.hpp"

#include "mp3/io/base64.hpp"
#include "sha256.hpp"

#include <algorithm>
#include <brotli/encode.h>
#include <cctype>
#include <fstream>
#include <sstream>

namespace brumo::asset_table {
namespace fs = std::filesystem;

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Appends the parts in turn (g++ 12 warns falsely on `"literal" + std::string&&`).
template <typename... Parts> std::string concat(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

// Both endings are needed, as "/a.mjs" ends in "mjs" and not ".js". The match is case-sensitive.
bool is_script(std::string_view key) {
    return ends_with(key, ".js") || ends_with(key, ".mjs");
}

// Works byte by byte and keeps the length, so an offset found in the result is also valid in the
// input. The cast is needed because tolower is undefined for negative char values.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// A C++ string literal for arbitrary bytes; octal escapes never run into the next character.
std::string literal(std::string_view bytes) {
    std::string out = "std::string_view(\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The question mark is escaped as well, so no trigraph can form.
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            // Three digits are written every time: 10 becomes \012, and 233 becomes \351 (3*64 +
            // 5*8 + 1).
            char buf[5];
            buf[0] = '\\';
            buf[1] = static_cast<char>('0' + (u >> 6));
            buf[2] = static_cast<char>('0' + ((u >> 3) & 7));
            buf[3] = static_cast<char>('0' + (u & 7));
            buf[4] = 0;
            out += buf;
        }
    }
    // The explicit size keeps zero bytes inside the text; without it the view would end at the
    // first one.
    out += "\", ";
    out += std::to_string(bytes.size());
    out += ")";
    return out;
}

} // namespace

std::expected<std::vector<SourceFile>, std::string> collect_files(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return std::unexpected(concat("not a folder: ", dir.string()));
    }
    std::vector<SourceFile> files;
    // Errors arrive in ec instead of as exceptions. One from stepping ends the loop, and the check
    // after it turns the partial listing into a failure.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        SourceFile file;
        // For dir "site", the file "site/js/a.js" gets the key "/js/a.js"; generic_string gives
        // "/" on every platform.
        file.key = concat("/", it->path().lexically_relative(dir).generic_string());
        std::ifstream in(it->path(), std::ios::binary);
        const auto size = fs::file_size(it->path(), ec);
        if (!in || ec) {
            return std::unexpected(concat("cannot read ", it->path().string()));
        }
        file.bytes.resize(size);
        // The read must fill the buffer and then meet the end, which catches a file that shrank or
        // grew after its size was taken. An empty file passes.
        if (!in.read(reinterpret_cast<char*>(file.bytes.data()),
                     static_cast<std::streamsize>(size)) ||
            in.peek() != std::ifstream::traits_type::eof()) {
            return std::unexpected(concat("cannot read ", it->path().string(), " whole"));
        }
        files.push_back(std::move(file));
    }
    if (ec) {
        return std::unexpected(concat("cannot list ", dir.string(), ": ", ec.message()));
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return files;
}

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes, int quality) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    // In and out parameter: the buffer's capacity going in, the bytes written coming back, to
    // which the buffer is cut at the end.
    std::size_t size = out.size();
    if (out.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                              bytes.size(), bytes.data(), &size, out.data())) {
        // Only an empty input has no bound; it compresses to a fixed stream.
        std::size_t small = 16;
        out.assign(small, 0);
        BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              bytes.data(), &small, out.data());
        size = small;
    }
    out.resize(size);
    return out;
}

std::string csp_hash(std::span<const std::uint8_t> bytes) {
    const auto digest = sha256(bytes);
    // The single quotes belong to the CSP source expression.
    return concat("'sha256-", mp3::base64_encode(digest), "'");
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
    // Tags are searched in the lowercased copy, but bodies are cut from html at the same offsets,
    // since the hash must cover the original bytes.
    const std::string folded = lower(html);
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = folded.find("<script", at)) != std::string::npos) {
        const std::size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos) {
            break;
        }
        const std::string_view tag = std::string_view(folded).substr(at, tag_end - at);
        bool has_src = false;
        // The tag starts with "<script", which does not contain "src", so a match is never at
        // index 0 and tag[p - 1] exists.
        for (std::size_t p = tag.find("src"); p != std::string_view::npos;
             p = tag.find("src", p + 1)) {
            const bool starts = std::isspace(static_cast<unsigned char>(tag[p - 1]));
            std::size_t q = p + 3;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) {
                ++q;
            }
            // "src" counts only as a whole attribute name: "data-src=" fails on the character
            // before it, "srcset=" on the one after. "src = x" and a bare "src" at the tag's end
            // both count.
            if (starts && (q == tag.size() || tag[q] == '=')) {
                has_src = true;
            }
        }
        const std::size_t close = folded.find("</script", tag_end);
        // An element that is never closed runs to the end of the page.
        const std::size_t body_end = close == std::string::npos ? html.size() : close;
        if (!has_src) {
            // In "<script>a</script>" tag_end is 7 and body_end 9, so the body is one byte from
            // offset 8. An empty body is hashed too.
            const std::string_view body = html.substr(tag_end + 1, body_end - tag_end - 1);
            out.push_back(csp_hash(
                std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
        }
        // Resuming at the closing tag skips the body, so "<script" inside a script's text does not
        // count as another element.
        at = body_end;
    }
    return out;
}

std::expected<Table, std::string> build_table(std::vector<SourceFile> files, int quality) {
    Table table;
    // Sorted here as well, so callers may pass the files in any order.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    table.files = std::move(files);
    // These views point into table.files, so they are taken only after the files have reached
    // their final place.
    std::vector<std::string_view> keys;
    for (const SourceFile& file : table.files) {
        keys.push_back(file.key);
        table.bodies.push_back(brotli_compress(file.bytes, quality));
        if (is_script(file.key)) {
            // Hashes are taken over the uncompressed bytes, as the browser checks a script after
            // decoding it.
            table.script_hashes.push_back(csp_hash(file.bytes));
        }
        if (ends_with(file.key, ".html")) {
            auto hashes = inline_script_hashes(std::string_view(
                reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
            if (!hashes.empty()) {
                table.inline_hashes.emplace_back(file.key, std::move(hashes));
            }
        }
    }
    auto layout = assets::phf::build(keys);
    if (!layout) {
        return std::unexpected(std::string("no perfect hash for the keys (duplicate key?)"));
    }
    table.layout = std::move(*layout);
    // There are as many slots as files, and the loop inverts the layout: if file 0 belongs in slot
    // 2, file_in_slot[2] becomes 0.
    table.file_in_slot.assign(table.files.size(), 0);
    for (std::size_t i = 0; i < table.files.size(); ++i) {
        table.file_in_slot[table.layout.slot_of_key[i]] = i;
    }
    return table;
}

std::string render_source(const Table& table, std::string_view function) {
    std::string ns, name(function);
    // Splits at the last "::", so "a::b::c" gives namespace "a::b" and function "c". A name
    // without "::" is defined in the global namespace.
    if (const std::size_t colon = function.rfind("::"); colon != std::string_view::npos) {
        ns = std::string(function.substr(0, colon));
        name = std::string(function.substr(colon + 2));
    }
    std::ostringstream out;
    out << "// Generated by brumo-asset-table; not to be edited or committed.\n"
           "#include <cstdint>\n#include <string_view>\n\n"
           "#include \"webview/assets/assets.hpp\"\n\n"
           "namespace {\n\n";
    for (std::size_t i = 0; i < table.bodies.size(); ++i) {
        // The comment gives the key's length, not its text, so no byte of a key can break the
        // generated line.
        out << "// " << table.files[i].key.size() << "-byte key, " << table.files[i].bytes.size()
            << " bytes, " << table.bodies[i].size() << " stored\n";
        out << "constexpr std::uint8_t kBody" << i << "[] = {";
        for (std::size_t j = 0; j < table.bodies[i].size(); ++j) {
            // Starts a new line every 24 values. The conversion to unsigned prints numbers; a
            // uint8_t would be streamed as a character.
            out << (j % 24 == 0 ? "\n    " : "") << unsigned{table.bodies[i][j]} << ",";
        }
        out << "\n};\n";
    }
    // File 0 with key "/a.js" and 12 stored bytes renders as {std::string_view("/a.js", 5),
    // {kBody0, 12}}.
    const auto entry = [&](std::size_t i) {
        return concat("{", literal(table.files[i].key), ", {kBody", std::to_string(i), ", ",
                      std::to_string(table.bodies[i].size()), "}}");
    };
    const auto array_or_empty = [&](std::string_view type, std::string_view var, std::size_t n,
                                    auto&& item) {
        // C++ has no zero-length arrays, so an empty list becomes an empty span under the same
        // name and kData can refer to it unchanged.
        if (n == 0) {
            out << "constexpr std::span<const " << type << "> " << var << "{};\n";
            return;
        }
        out << "constexpr " << type << " " << var << "[] = {\n";
        for (std::size_t i = 0; i < n; ++i) {
            out << "    " << item(i) << ",\n";
        }
        out << "};\n";
    };
    out << "\n";
    array_or_empty("brumo::assets::Entry", "kFiles", table.files.size(), entry);
    // The same entries again in slot order; both arrays point to the same kBody data, so no body
    // is written twice.
    array_or_empty("brumo::assets::Entry", "kSlots", table.files.size(),
                   [&](std::size_t s) { return entry(table.file_in_slot[s]); });
    array_or_empty("brumo::assets::Displacement", "kDisplacements",
                   table.layout.displacements.size(), [&](std::size_t b) {
                       const auto d = table.layout.displacements[b];
                       return concat("{", std::to_string(d.first), "u, ", std::to_string(d.second),
                                     "u}");
                   });
    array_or_empty("std::string_view", "kScriptHashes", table.script_hashes.size(),
                   [&](std::size_t i) { return literal(table.script_hashes[i]); });
    // Each page's list gets its own array, written before kInlineHashes because that refers to it
    // by name.
    for (std::size_t i = 0; i < table.inline_hashes.size(); ++i) {
        const auto& list = table.inline_hashes[i].second;
        array_or_empty("std::string_view", concat("kInline", std::to_string(i)), list.size(),
                       [&](std::size_t j) { return literal(list[j]); });
    }
    array_or_empty("brumo::assets::InlineScriptHashes", "kInlineHashes", table.inline_hashes.size(),
                   [&](std::size_t i) {
                       return concat("{", literal(table.inline_hashes[i].first), ", kInline",
                                     std::to_string(i), "}");
                   });
    // The values are positional, so their order has to match the fields of TableData.
    out << "\nconstexpr brumo::assets::TableData kData{\n"
        << "    " << table.layout.seed << "ull,\n"
        << "    kDisplacements,\n    kSlots,\n    kFiles,\n    kScriptHashes,\n"
        << "    kInlineHashes,\n};\n\n}  // namespace\n\n";
    if (!ns.empty()) {
        out << "namespace " << ns << " {\n\n";
    }
    out << "brumo::assets::AssetTable " << name
        << "() { return brumo::assets::AssetTable(kData); }\n";
    if (!ns.empty()) {
        out << "\n}  // namespace " << ns << "\n";
    }
    return out.str();
}

TableView::TableView(const Table& table) {
    const auto entry = [&](std::size_t i) {
        return assets::Entry{table.files[i].key, table.bodies[i]};
    };
    // One loop serves both orders because slots and files are equal in number.
    for (std::size_t i = 0; i < table.files.size(); ++i) {
        files_.push_back(entry(i));
        slots_.push_back(entry(table.file_in_slot[i]));
    }
    scripts_.assign(table.script_hashes.begin(), table.script_hashes.end());
    // The table holds std::string, the entries need string_view, so inline_lists_ keeps the
    // converted lists alive for inline_.
    for (const auto& [key, list] : table.inline_hashes) {
        inline_lists_.emplace_back(list.begin(), list.end());
    }
    for (std::size_t i = 0; i < table.inline_hashes.size(); ++i) {
        inline_.push_back({table.inline_hashes[i].first, inline_lists_[i]});
    }
    // Set last, when the member vectors are complete: growing one afterwards could move its
    // elements.
    data_ = {table.layout.seed, table.layout.displacements, slots_, files_, scripts_, inline_};
}

} // namespace brumo::asset_table
