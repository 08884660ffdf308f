#include "mp3/walk.hpp"

#include "platform/platform.hpp"

#include <vector>

namespace brumo::mp3 {

namespace fs = std::filesystem;

namespace {

using platform::is_resource_exhaustion;

// A folder's whole listing is read and the folder closed before its entries are visited, so the
// walk holds no open folder while it goes deeper (no limit on depth from open handles). A folder
// that cannot be listed, or whose rest cannot be read, keeps what was had; only an exhausted
// process is an error.
std::error_code list_folder(const fs::path& folder, std::vector<fs::directory_entry>& entries) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return is_resource_exhaustion(ec) ? ec : std::error_code();
    }
    for (const fs::directory_iterator end; it != end;) {
        entries.push_back(*it);
        it.increment(ec);
        if (ec) {
            return is_resource_exhaustion(ec) ? ec : std::error_code();
        }
    }
    return {};
}

struct Level {
    std::vector<fs::directory_entry> entries;
    std::size_t next = 0;
};

} // namespace

std::error_code walk_tree(const fs::path& root,
                          const std::function<bool(const WalkEntry&)>& visit) {
    std::error_code ec;
    // The root is followed when it is a link.
    const auto root_status = fs::status(root, ec);
    if (ec) {
        return is_resource_exhaustion(ec) ? ec : std::error_code();
    }
    if (!visit(WalkEntry{root, true, false, fs::is_regular_file(root_status)})) {
        return {};
    }
    if (!fs::is_directory(root_status)) {
        return {};
    }
    std::vector<Level> stack;
    stack.emplace_back();
    if (auto failed = list_folder(root, stack.back().entries)) {
        return failed;
    }
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const fs::directory_entry& entry = level.entries[level.next++];
        std::error_code type_ec;
#ifdef _WIN32
        // This C++ library sees no links on Windows: it would enter a junction, even one that
        // leads back up the tree.
        const bool is_symlink = platform::is_folder_link_or_symlink(entry.path());
#else
        const bool is_symlink = entry.is_symlink(type_ec);
#endif
        if (type_ec) {
            if (is_resource_exhaustion(type_ec)) {
                return type_ec;
            }
            continue; // the entry vanished or cannot be examined
        }
        // For a link this follows it; a dangling link is no regular file.
        std::error_code regular_ec;
        const bool is_regular = entry.is_regular_file(regular_ec) && !regular_ec;
        if (is_resource_exhaustion(regular_ec)) {
            return regular_ec;
        }
        if (!visit(WalkEntry{entry.path(), false, is_symlink, is_regular})) {
            return {};
        }
        if (!is_symlink) {
            std::error_code dir_ec;
            const bool is_directory = entry.is_directory(dir_ec) && !dir_ec;
            if (is_resource_exhaustion(dir_ec)) {
                return dir_ec;
            }
            if (is_directory) {
                // Listed before pushing: pushing may move the vector, and `entry` with it.
                std::vector<fs::directory_entry> listing;
                if (auto failed = list_folder(entry.path(), listing)) {
                    return failed;
                }
                stack.push_back(Level{std::move(listing)});
            }
        }
    }
    return {};
}

} // namespace brumo::mp3
