#pragma once

// The two halves of the folder scan, for the benchmark and the tests: the walk that picks the
// MP3 files (in walk order, as canonical paths) and the readers that turn them into records on
// several threads. get_mp3_metadata is scan_files(scan_file_list(folder)).

#include "mp3/metadata.hpp"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace brumo::mp3 {

// Readers beyond this gain little (the copies from the page cache share one memory bus) and
// each holds a read window.
inline constexpr unsigned max_scan_threads = 16;

// The number of readers a scan of `files` files uses: the hardware threads, at most
// max_scan_threads, at most one per file, at least one.
unsigned scan_thread_count(std::size_t files);

// Every regular file under `root` (or `root` itself) whose extension is "mp3" in any letter
// case, links followed, as its canonical path (the walked path where that cannot be had).
std::vector<std::filesystem::path> scan_file_list(const std::filesystem::path& root);

// One record per file, in the order of `files`; every file is opened once.
std::vector<Mp3Metadata> scan_files(const std::vector<std::filesystem::path>& files,
                                    unsigned threads);

} // namespace brumo::mp3
