// rename_mp3_file: a new name within the same folder.

#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/path_text.hpp"

namespace brumo::mp3 {

std::expected<std::string, CommandError> rename_mp3_file(std::string path, std::string new_name) {
    const auto parent = path_parent(path);
    if (!parent) {
        return std::unexpected(std::string(texts::rename_no_parent));
    }
    // Only a plain name in the same folder: no separator, parent step, drive or absolute path.
    if (new_name.find_first_of("\\/:") != std::string::npos) {
        return std::unexpected(std::string(texts::invalid_file_name));
    }
    std::string target_name = new_name;
    if (!ends_with_mp3(target_name)) {
        target_name += ".mp3";
    }
    // Only a file is renamed, never a folder or anything else that is no regular file.
    const auto from = file_to_move(path);
    if (!from) {
        return std::unexpected(texts::rename_failed(from.error()));
    }
    const auto target = fs_join(*parent, target_name);
    if (path_exists(target)) {
        return std::unexpected(std::string(texts::target_exists));
    }
    const auto to = checked_path(target);
    if (!to) {
        return std::unexpected(texts::rename_failed(to.error()));
    }
    // Never replaces a file that appeared since the test above.
    if (auto moved = move_without_replacing(*from, *to); !moved) {
        return std::unexpected(texts::rename_failed(moved.error()));
    }
    return display_join(*parent, target_name);
}

} // namespace brumo::mp3
