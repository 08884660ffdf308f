// organize_mp3: file a song under its artist by a naming rule.

#include "mp3/organize.hpp"

#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/path_text.hpp"
#include "mp3/utf8.hpp"
#include "platform/platform.hpp"

#include <array>

namespace brumo::mp3 {

namespace fs = std::filesystem;

namespace {

struct Rule {
    std::string_view id;
    std::string_view separator;
    bool last_occurrence; // split at the last occurrence rather than the first
    bool artist_first;    // the artist stands before the separator
    std::string_view missing_text;
};

constexpr std::array<Rule, 5> rules = {{
    {"artist_space_song", " ", false, true, texts::no_space},
    {"song_space_artist", " ", true, false, texts::no_space},
    {"artist_dash_song", " - ", false, true, texts::no_dash},
    {"song_dash_artist", " - ", true, false, texts::no_dash},
    {"song_pipe_artist", " | ", false, false, texts::no_pipe},
}};

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
    // Leading: decode forwards.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence_length(text.substr(start), &bad);
        if (n == 0 || !is_white_space(utf8_decode_sequence(text.substr(start), n))) {
            break;
        }
        start += n;
    }
    text.remove_prefix(start);
    // Trailing: step back over continuation bytes to the start of the last character.
    while (!text.empty()) {
        std::size_t begin = text.size() - 1;
        while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 &&
               text.size() - begin < 4) {
            --begin;
        }
        std::size_t bad = 0;
        const std::string_view last = text.substr(begin);
        const std::size_t n = utf8_sequence_length(last, &bad);
        if (n != last.size() || !is_white_space(utf8_decode_sequence(last, n))) {
            break;
        }
        text.remove_suffix(n);
    }
    return text;
}

std::expected<ArtistSong, CommandError> split_by_rule(std::string_view stem,
                                                      std::string_view rule) {
    const Rule* found = nullptr;
    for (const Rule& r : rules) {
        if (r.id == rule) {
            found = &r;
        }
    }
    if (found == nullptr) {
        return std::unexpected(std::string(texts::unknown_rule));
    }
    const auto at =
        found->last_occurrence ? stem.rfind(found->separator) : stem.find(found->separator);
    if (at == std::string_view::npos) {
        return std::unexpected(std::string(found->missing_text));
    }
    const std::string_view before = trim_white_space(stem.substr(0, at));
    const std::string_view after = trim_white_space(stem.substr(at + found->separator.size()));
    if (found->artist_first) {
        return ArtistSong{std::string(before), std::string(after)};
    }
    return ArtistSong{std::string(after), std::string(before)};
}

std::expected<std::string, CommandError> organize_mp3(std::string path, std::string rule) {
    // 1-2: the name and the name without its extension (the page's texts are always Unicode).
    const auto name = path_file_name(path);
    if (!name || !is_valid_utf8(*name)) {
        return std::unexpected(std::string(texts::invalid_file_name));
    }
    const std::string_view stem = name_stem(*name);
    // 3: the rule splits the stem into artist and song.
    auto parts = split_by_rule(stem, rule);
    if (!parts) {
        return std::unexpected(std::move(parts.error()));
    }
    // 4: the artist part becomes one folder name.
    if (parts->artist == "." || parts->artist == "..") {
        return std::unexpected(std::string(texts::invalid_file_name));
    }
    // 5
    const auto parent = path_parent(path);
    if (!parent) {
        return std::unexpected(std::string(texts::organize_no_parent));
    }
    // Only a file is ever filed: a folder (or anything else that is no regular file) is refused
    // before anything on disk changes.
    const auto from = file_to_move(path);
    if (!from) {
        return std::unexpected(texts::move_failed(from.error()));
    }
    // 6: the artist folder, created with its missing parents when a query for it fails. An
    // empty artist part leaves the file in its own folder.
    const fs::path artist_dir = fs_join(*parent, parts->artist);
    if (!path_exists(artist_dir) && !artist_dir.empty()) {
        const auto dir = checked_path(artist_dir);
        auto made = dir ? platform::create_directories(*dir)
                        : std::expected<void, std::error_code>(std::unexpect, dir.error());
        if (!made) {
            return std::unexpected(texts::folder_create_failed(made.error()));
        }
    }
    // 7: the new name keeps the file's own extension.
    const auto extension = name_extension(*name);
    std::string new_name = parts->song;
    new_name += '.';
    new_name += extension && is_valid_utf8(*extension) ? *extension : std::string_view("mp3");
    const fs::path new_path = artist_dir / platform::path_from_utf8(new_name);
    if (path_exists(new_path)) {
        return std::unexpected(std::string(texts::target_exists));
    }
    // 8: never replaces a file that appeared since the test above.
    const auto to = checked_path(new_path);
    if (!to) {
        return std::unexpected(texts::move_failed(to.error()));
    }
    if (auto moved = move_without_replacing(*from, *to); !moved) {
        return std::unexpected(texts::move_failed(moved.error()));
    }
    // 9-11: the tag of the moved file; a file without one gets a new tag.
    auto tag = id3v2::read_tag_from_path(*to);
    if (!tag) {
        if (tag.error().kind != id3v2::ErrorKind::NoTag) {
            return std::unexpected(texts::organize_tag_failed(texts::tag_failure(tag.error())));
        }
        tag = id3v2::Tag{};
    }
    tag->set_text("TPE1", parts->artist);
    tag->set_text("TIT2", parts->song);
    if (auto written = id3v2::write_tag(*to, *tag); !written) {
        return std::unexpected(texts::organize_tag_failed(texts::tag_failure(written.error())));
    }
    // 12: the parent as the page sent it, then the artist and the new name.
    return display_join(display_join(*parent, parts->artist), new_name);
}

} // namespace brumo::mp3
