#pragma once

// The naming rules of organize_mp3, as pure text work.

#include <expected>
#include <string>
#include <string_view>

namespace brumo::mp3 {

struct ArtistSong {
    std::string artist;
    std::string song;
};

// `text` without Unicode White_Space characters (U+3000 included) at either end.
std::string_view trim_white_space(std::string_view text);

// Splits a file name without extension by one of the five rule ids (exact match); both parts
// trimmed. Fails with the unknown-rule text or the rule's missing-separator text.
std::expected<ArtistSong, std::string> split_by_rule(std::string_view stem, std::string_view rule);

} // namespace brumo::mp3
