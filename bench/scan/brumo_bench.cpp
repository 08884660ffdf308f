// Brumo's side of the benchmark, each measurement in a process of its own so that the peak
// resident memory is that of the measured work alone.
//
//   brumo_bench threads DIR            the number of readers the scan of DIR uses
//   brumo_bench scan DIR [--rows FILE] get_mp3_metadata over DIR
//   brumo_bench audio FILE [REPEAT]    read_audio_file of FILE, best of REPEAT
//   brumo_bench base64 FILE [REPEAT]   the Base64 encoder alone on FILE's bytes

#include "bench_common.hpp"
#include "mp3/commands.hpp"
#include "mp3/io/base64.hpp"
#include "mp3/scan.hpp"

#include <cstring>

namespace {

// "-" is also the default of Row's optional fields, so an absent value looks the same in the rows
// of the different readers.
std::string opt(const std::optional<std::string>& s) {
    return s ? *s : "-";
}

template <typename T> std::string num(const std::optional<T>& v) {
    return v ? std::to_string(*v) : "-";
}

// Takes the counters around the scan, prints the result line, then writes the rows if asked. A
// failed scan prints its error and returns 1 without a RESULT line.
int scan(const char* dir, const char* rows_file) {
    const auto bytes0 = brumo::bench::bytes_read_so_far();
    const double cpu0 = brumo::bench::cpu_seconds();
    // The clock starts after the other counters are read and is the first one read afterwards, so
    // reading them adds nothing to the wall time.
    const auto start = brumo::bench::Clock::now();
    auto records = brumo::mp3::get_mp3_metadata(dir);
    const double seconds = brumo::bench::seconds_since(start);
    const auto bytes = brumo::bench::bytes_read_so_far() - bytes0;
    if (!records) {
        std::fprintf(stderr, "%s\n", records.error().c_str());
        return 1;
    }
    // The thread count is worked out again from the number of records. Peak memory is taken here,
    // before the rows are built, so they do not raise it.
    brumo::bench::print_result("brumo", brumo::mp3::scan_thread_count(records->size()),
                               records->size(), seconds, bytes, brumo::bench::peak_rss_kib(),
                               brumo::bench::cpu_seconds() - cpu0);
    if (rows_file != nullptr) {
        std::vector<brumo::bench::Row> rows;
        for (const auto& r : *records) {
            rows.push_back({r.path, opt(r.title), opt(r.artist), opt(r.album), num(r.year),
                            num(r.duration), num(r.bitrate), num(r.sample_rate)});
        }
        brumo::bench::write_rows(rows_file, rows);
    }
    return 0;
}

// Times either the whole read_audio_file call or the encoder alone, and keeps the fastest pass:
// 0.031, 0.028 and 0.029 s report 0.028. Needs repeat to be at least 1, which main ensures;
// otherwise the starting value of best would be printed.
int audio(const char* file, int repeat, bool encoder_only) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", file, ec.message().c_str());
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    // For the encoder alone the file is loaded once, ahead of the timed loop, so no disk or
    // page-cache work is measured.
    if (encoder_only) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    double best = 1e9;
    std::size_t out_size = 0;
    for (int i = 0; i < repeat; ++i) {
        const auto start = brumo::bench::Clock::now();
        if (encoder_only) {
            out_size = brumo::mp3::base64_encode(bytes).size();
        } else {
            auto text = brumo::mp3::read_audio_file(file);
            if (!text) {
                std::fprintf(stderr, "%s\n", text.error().c_str());
                return 1;
            }
            out_size = text->size();
        }
        // By now the encoded text of either branch has been destroyed, so freeing it counts in
        // both measurements.
        best = std::min(best, brumo::bench::seconds_since(start));
    }
    std::printf("RESULT %s %llu %.6f %zu\n", encoder_only ? "base64" : "read_audio_file",
                static_cast<unsigned long long>(size), best, out_size);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "threads") == 0) {
        // If the listing fails, an empty list stands in and the count for zero files is printed.
        std::printf(
            "%u\n",
            brumo::mp3::scan_thread_count(
                brumo::mp3::scan_file_list(argv[2]).value_or(brumo::mp3::ScanList{}).files.size()));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "scan") == 0) {
        // The option is recognised only directly after DIR and with a file name behind it;
        // otherwise no rows are written.
        return scan(argv[2], argc >= 5 && std::strcmp(argv[3], "--rows") == 0 ? argv[4] : nullptr);
    }
    if (argc >= 3 && (std::strcmp(argv[1], "audio") == 0 || std::strcmp(argv[1], "base64") == 0)) {
        // atoi gives 0 for text that is not a number, which max raises to one pass; without the
        // argument there are five.
        return audio(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5,
                     std::strcmp(argv[1], "base64") == 0);
    }
    std::fprintf(stderr, "usage: brumo_bench threads DIR | scan DIR [--rows FILE] | "
                         "audio FILE [REPEAT] | base64 FILE [REPEAT]\n");
    return 2;
}
