#pragma once

// The two halves of the folder scan, for the benchmark and the tests: the walk that picks the
// MP3 files (in walk order, as canonical paths) and the readers that turn them into records on
// several threads. get_mp3_metadata is scan_files(scan_file_list(folder)). Both fail only when
// the process or the system is out of file handles or memory: every folder would then look
// empty and every file locked, so no list is better than that list.

#include "mp3/metadata.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <system_error>
#include <vector>

namespace brumo::mp3 {

// Readers beyond this gain little (the copies from the page cache share one memory bus) and
// each holds a read window.
inline constexpr unsigned max_scan_threads = 16;

// The number of readers a scan of `files` files uses: the hardware threads, at most
// max_scan_threads, at most one per file, at least one.
unsigned scan_thread_count(std::size_t files);

struct ScanList {
    // Every regular file under the root (or the root itself) whose extension is "mp3" in any
    // letter case, links followed, as its canonical path (the walked path where that cannot be
    // had).
    std::vector<std::filesystem::path> files;
    // Files left out because their path has no exact text (on Linux bytes that are not UTF-8,
    // on Windows code units that are not UTF-16), so that a record's `path` would name another
    // file or none.
    std::size_t left_out = 0;
};

std::expected<ScanList, std::error_code> scan_file_list(const std::filesystem::path& root);

// One record per file, in the order of `files`; every file is opened once.
std::expected<std::vector<Mp3Metadata>, std::error_code>
scan_files(const std::vector<std::filesystem::path>& files, unsigned threads);

} // namespace brumo::mp3
