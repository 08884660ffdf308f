/*
 * Finds frames by walking the list from the front, so among duplicate ids the earliest decides;
 * replacing a text moves it to the end of the list.
 */
#include "mp3/id3v2/tag.hpp"

#include <algorithm>

namespace brumo::id3v2 {

std::optional<std::string> Tag::first_text(std::string_view id) const {
    auto it =
        std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it == frames_.end()) {
        return std::nullopt;
    }
    // Only the first match counts: a non-text frame there gives nullopt even when a later one
    // holds text.
    if (const auto* text = std::get_if<TextContent>(&it->content)) {
        return text->text;
    }
    return std::nullopt;
}

void Tag::set_text(std::string_view id, std::string text) {
    auto it =
        std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it != frames_.end()) {
        frames_.erase(it);
    }
    frames_.push_back(Frame{std::string(id), TextContent{std::nullopt, std::move(text)}});
}

const Picture* Tag::first_picture() const {
    for (const Frame& f : frames_) {
        if (const auto* picture = std::get_if<PictureContent>(&f.content)) {
            // Points into frames_, so a later set_text can leave it dangling.
            return &picture->picture;
        }
    }
    return nullptr;
}

} // namespace brumo::id3v2
