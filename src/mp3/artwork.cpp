// get_mp3_artwork: the first attached picture as a data: URL.

#include "log/crash_log.hpp"
#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/io/base64.hpp"
#include "mp3/path_text.hpp"

namespace brumo::mp3 {

std::expected<std::optional<std::string>, CommandError> get_mp3_artwork(std::string path) {
    append_crash_log(texts::artwork_called(path));
    const auto file = fs_path(path);
    if (!file) {
        return std::nullopt;
    }
    // A missing or locked file, no tag, an unreadable tag: no picture, never an error.
    const auto tag = id3v2::read_tag_from_path(*file);
    if (!tag) {
        return std::nullopt;
    }
    const id3v2::Picture* picture = tag->first_picture();
    if (picture == nullptr) {
        return std::nullopt;
    }
    constexpr std::string_view head = "data:", middle = ";base64,";
    std::string url;
    const std::size_t encoded = base64_encoded_size(picture->data.size());
    url.resize(head.size() + picture->mime_type.size() + middle.size() + encoded);
    char* out = url.data();
    out = std::copy(head.begin(), head.end(), out);
    out = std::copy(picture->mime_type.begin(), picture->mime_type.end(), out);
    out = std::copy(middle.begin(), middle.end(), out);
    base64_encode_to(picture->data, out);
    return url;
}

} // namespace brumo::mp3
