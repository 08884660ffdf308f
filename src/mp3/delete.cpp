// delete_mp3: remove one file for good.

#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/path_text.hpp"
#include "platform/platform.hpp"

namespace brumo::mp3 {

std::expected<void, CommandError> delete_mp3(std::string path) {
    const auto file = fs_path(path);
    if (!file) {
        return std::unexpected(texts::delete_failed(file.error()));
    }
    // Removes a read-only file too, never a folder.
    if (auto removed = platform::remove_file(*file); !removed) {
        return std::unexpected(texts::delete_failed(removed.error()));
    }
    return {};
}

} // namespace brumo::mp3
