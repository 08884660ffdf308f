// update_mp3_metadata: title, artist, album and year into the tag, written as ID3v2.4.

#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/path_text.hpp"
#include "mp3/year.hpp"

namespace brumo::mp3 {

std::expected<void, CommandError> update_mp3_metadata(std::string path, Mp3Metadata metadata) {
    // metadata.path is not used: after a rename the page sends the old record with the new path.
    const auto file = fs_path(path);
    if (!file) {
        return std::unexpected(texts::tag_failure(id3v2::io_error(file.error())));
    }
    auto tag = id3v2::read_tag_from_path(*file);
    if (!tag) {
        if (tag.error().kind != id3v2::ErrorKind::NoTag) {
            // Unreadable tag or no access: nothing is written.
            return std::unexpected(texts::tag_failure(tag.error()));
        }
        tag = id3v2::Tag{};
    }
    if (metadata.title) {
        tag->set_text("TIT2", std::move(*metadata.title));
    }
    if (metadata.artist) {
        tag->set_text("TPE1", std::move(*metadata.artist));
    }
    if (metadata.album) {
        tag->set_text("TALB", std::move(*metadata.album));
    }
    if (metadata.year) {
        tag->set_text("TYER", year_text(*metadata.year));
    }
    if (auto written = id3v2::write_tag(*file, *tag); !written) {
        return std::unexpected(texts::tag_failure(written.error()));
    }
    return {};
}

} // namespace brumo::mp3
