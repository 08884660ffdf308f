#pragma once

// The recursive directory walker of the scan: depth first, each folder's own entry before its
// contents, entries of one folder in the order the file system lists them. Links below the root
// are reported but not entered; a folder that cannot be listed still has its own entry. An entry
// that cannot be had is skipped, except when the process is out of file handles or memory: then
// every folder would look empty, so the walk stops and reports it.

#include <filesystem>
#include <functional>
#include <system_error>

namespace brumo::mp3 {

struct WalkEntry {
    const std::filesystem::path& path; // the root as given, joined with the names below it
    bool is_root;
    bool is_symlink; // the entry itself is a link (never for the root, which is followed)
    // The entry with links followed names a regular file. Costs no system call for a plain
    // file on file systems that report entry types.
    bool is_regular_file;
};

// Calls `visit` for every entry, the root first, while `visit` returns true. `visit` may throw
// nothing. Returns the error that stopped the walk when the process or the system ran out of
// file handles or memory (platform::is_resource_exhaustion), else no error.
std::error_code walk_tree(const std::filesystem::path& root,
                          const std::function<bool(const WalkEntry&)>& visit);

} // namespace brumo::mp3
