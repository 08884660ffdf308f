#pragma once

// Shared by the scan benchmark's readers: the same file list, the same counters (wall time,
// bytes taken through read calls, peak resident memory) and the same one-line result, so that
// run.sh can put them side by side.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace brumo::bench {

// Every regular file under `root` whose extension is .mp3 in any letter case, in walk order.
inline std::vector<std::filesystem::path> mp3_files(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        });
        if (ext == ".mp3") {
            out.push_back(it->path());
        }
    }
    return out;
}

// Bytes this process has taken through read system calls so far (page-cache hits included).
inline std::uint64_t bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// User plus system CPU seconds of the whole process so far.
inline double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs work(i) for i in [0, n) on `threads` threads, each taking the next index.
inline void parallel_for(std::size_t n, unsigned threads,
                         const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto loop = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < n;) {
            work(i);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(loop);
    }
    loop();
    for (auto& t : pool) {
        t.join();
    }
}

// The line run.sh reads: RESULT name threads files seconds bytes_read peak_rss_kib cpu_seconds
// (cpu_seconds: of the measured part, user plus system, all threads).
inline void print_result(const char* name, unsigned threads, std::size_t files, double seconds,
                         std::uint64_t bytes, long rss_kib, double cpu) {
    std::printf("RESULT %s %u %zu %.6f %llu %ld %.6f\n", name, threads, files, seconds,
                static_cast<unsigned long long>(bytes), rss_kib, cpu);
}

// One record per line for the cross-check of the readers' answers:
// path, title, artist, album, year, duration, bitrate, sample rate ("-" for none).
struct Row {
    std::string path, title = "-", artist = "-", album = "-", year = "-", duration = "-",
                      bitrate = "-", sample_rate = "-";
};

inline std::string tsv_field(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\0') {
            c = c == '\0' ? '|' : ' ';
        }
    }
    return s;
}

inline void write_rows(const std::string& file, const std::vector<Row>& rows) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& r : rows) {
        out << tsv_field(r.path) << '\t' << tsv_field(r.title) << '\t' << tsv_field(r.artist)
            << '\t' << tsv_field(r.album) << '\t' << r.year << '\t' << r.duration << '\t'
            << r.bitrate << '\t' << r.sample_rate << '\n';
    }
}

} // namespace brumo::bench
