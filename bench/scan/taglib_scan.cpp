// The record's fields read with TagLib, for comparison: TIT2, TPE1, TALB and the year from the
// ID3v2 tag, and TagLib's MPEG audio properties (length, bit rate, sampling frequency).
//
//   taglib_scan DIR [-j THREADS] [--rows FILE]

#include "bench_common.hpp"

#include <cstring>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tdebuglistener.h>

namespace {

// Swallows TagLib's debug messages, which would otherwise be printed while the scan is being
// timed.
class Quiet : public TagLib::DebugListener {
    void printMessage(const TagLib::String&) override {}
};

// Gives the first frame with this ID as UTF-8, or "-" when there is none. The list is checked for
// emptiness before front() is called on it.
std::string frame_text(TagLib::ID3v2::Tag* tag, const char* id) {
    const auto& map = tag->frameListMap();
    auto it = map.find(id);
    if (it == map.end() || it->second.isEmpty()) {
        return "-";
    }
    return it->second.front()->toString().to8Bit(true);
}

// Fills one row per file. A file TagLib cannot open keeps its path and "-" in the other fields, so
// the number of rows still equals the number of files.
brumo::bench::Row read_one(const std::filesystem::path& path) {
    brumo::bench::Row row;
    row.path = path.string();
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (!file.isValid()) {
        return row;
    }
    // With false, TagLib creates no tag where the file has none and may return null. The tag
    // belongs to file, so the texts are copied into the row before file goes away.
    if (auto* tag = file.ID3v2Tag(false)) {
        row.title = frame_text(tag, "TIT2");
        row.artist = frame_text(tag, "TPE1");
        row.album = frame_text(tag, "TALB");
        // TagLib turns a v2.3 TYER into TDRC as it reads; year() is its one year field.
        if (tag->year() != 0) {
            row.year = std::to_string(tag->year());
        }
    }
    if (auto* props = file.audioProperties()) {
        row.duration = std::to_string(props->lengthInSeconds());
        row.bitrate = std::to_string(props->bitrate());
        row.sample_rate = std::to_string(props->sampleRate());
    }
    return row;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: taglib_scan DIR [-j THREADS] [--rows FILE]\n");
        return 2;
    }
    unsigned threads = 1;
    std::string rows_file;
    // Stops one short of the end so that argv[i + 1] exists; an option in last place without a
    // value is ignored.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-j") == 0) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            rows_file = argv[i + 1];
        }
    }
    // The listener is global to the process. It is set before the threads start and lives in main,
    // so it outlasts the reads that may call it.
    Quiet quiet;
    TagLib::setDebugListener(&quiet);
    const auto bytes0 = brumo::bench::bytes_read_so_far();
    const double cpu0 = brumo::bench::cpu_seconds();
    const auto start = brumo::bench::Clock::now();
    // The directory walk is inside the measured time, as it is part of a scan.
    const auto files = brumo::bench::mp3_files(argv[1]);
    // Sized in advance so that each thread assigns only its own element: no lock is needed,
    // nothing reallocates, and the rows keep walk order.
    std::vector<brumo::bench::Row> rows(files.size());
    brumo::bench::parallel_for(files.size(), threads,
                               [&](std::size_t i) { rows[i] = read_one(files[i]); });
    const double seconds = brumo::bench::seconds_since(start);
    const auto bytes = brumo::bench::bytes_read_so_far() - bytes0;
    brumo::bench::print_result(threads == 1 ? "taglib" : "taglib-mt", threads, files.size(),
                               seconds, bytes, brumo::bench::peak_rss_kib(),
                               brumo::bench::cpu_seconds() - cpu0);
    if (!rows_file.empty()) {
        brumo::bench::write_rows(rows_file, rows);
    }
    return 0;
}
