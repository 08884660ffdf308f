#include "mp3/walk.hpp"

#include <vector>

namespace brumo::mp3 {

namespace fs = std::filesystem;

namespace {

// A folder's whole listing is read and the folder closed before its entries are visited, so the
// walk holds no open folder while it goes deeper (no limit on depth from open handles).
std::vector<fs::directory_entry> list_folder(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return entries; // cannot be listed: its own entry was visited already
    }
    for (const fs::directory_iterator end; it != end;) {
        entries.push_back(*it);
        it.increment(ec);
        if (ec) {
            break; // the rest of this folder cannot be had
        }
    }
    return entries;
}

struct Level {
    std::vector<fs::directory_entry> entries;
    std::size_t next = 0;
};

} // namespace

void walk_tree(const fs::path& root, const std::function<void(const WalkEntry&)>& visit) {
    std::error_code ec;
    // The root is followed when it is a link.
    const auto root_status = fs::status(root, ec);
    if (ec) {
        return;
    }
    visit(WalkEntry{root, true, false, fs::is_regular_file(root_status)});
    if (!fs::is_directory(root_status)) {
        return;
    }
    std::vector<Level> stack;
    stack.push_back(Level{list_folder(root)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const fs::directory_entry& entry = level.entries[level.next++];
        std::error_code type_ec;
        const bool is_symlink = entry.is_symlink(type_ec);
        if (type_ec) {
            continue; // the entry vanished or cannot be examined
        }
        // For a link this follows it; a dangling link is no regular file.
        std::error_code regular_ec;
        const bool is_regular = entry.is_regular_file(regular_ec) && !regular_ec;
        visit(WalkEntry{entry.path(), false, is_symlink, is_regular});
        if (!is_symlink) {
            std::error_code dir_ec;
            if (entry.is_directory(dir_ec) && !dir_ec) {
                // Pushing may move the vector; `entry` is not used after this.
                auto listing = list_folder(entry.path());
                stack.push_back(Level{std::move(listing)});
            }
        }
    }
}

} // namespace brumo::mp3
