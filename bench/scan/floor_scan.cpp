// The floor of a scan: what any correct reader of the record's fields must do, and nothing
// more. Walk the tree; open and stat every file; read its tag and its first frame (at least the
// first 128 KiB); and where the first frame carries no Xing/Info frame count, read the whole
// file, since only a walk over every frame gives the duration then. No parsing beyond finding
// the first frame.
//
// With --mmap the whole-file part goes through a shared mapping instead of read calls (one load
// per page), which spares the copy out of the page cache: the floor of a reader built that way.
//
//   floor_scan DIR [-j THREADS] [-c CHUNK_KIB] [--mmap]

#include "bench_common.hpp"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t head_bytes = 128 * 1024;
std::size_t chunk_bytes = 64 * 1024; // -c KiB
bool use_mmap = false;               // --mmap
std::atomic<std::uint64_t> mapped_bytes{0};

std::size_t id3v2_length(const std::uint8_t* b, std::size_t n) {
    if (n < 10 || std::memcmp(b, "ID3", 3) != 0) {
        return 0;
    }
    std::size_t size = (std::size_t{b[6]} << 21) | (std::size_t{b[7]} << 14) |
                       (std::size_t{b[8]} << 7) | std::size_t{b[9]};
    return 10 + size + ((b[5] & 0x10) ? 10 : 0);
}

// True when the frame at b carries a Xing/Info header with a frame count (MPEG-1/2 Layer III,
// side information 17 or 32 bytes for MPEG-1, 9 or 17 for MPEG-2).
bool has_frame_count(const std::uint8_t* b, std::size_t n) {
    if (n < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return false;
    }
    const bool mpeg1 = ((b[1] >> 3) & 3) == 3;
    const bool mono = (b[3] >> 6) == 3;
    const std::size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const std::size_t off = 4 + side;
    if (n < off + 12) {
        return false;
    }
    const bool tag = std::memcmp(b + off, "Xing", 4) == 0 || std::memcmp(b + off, "Info", 4) == 0;
    return tag && (b[off + 7] & 1);
}

void floor_one(const std::filesystem::path& path, std::vector<std::uint8_t>& buf) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    buf.resize(std::max(head_bytes, chunk_bytes));
    ssize_t got = ::pread(fd, buf.data(), head_bytes, 0);
    std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
    std::size_t first = id3v2_length(buf.data(), have);
    if (first + 4096 > have && have < size) {
        // A tag larger than the head (a big cover): the first frame lies behind it.
        const std::size_t want = std::min(size, first + 4096) - have;
        buf.resize(std::max(buf.size(), have + want));
        got = ::pread(fd, buf.data() + have, want, static_cast<off_t>(have));
        have += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    while (first < have && buf[first] == 0) {
        ++first;
    }
    const bool counted = first < have && has_frame_count(buf.data() + first, have - first);
    if (!counted && use_mmap && size > have) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const auto* bytes = static_cast<const volatile std::uint8_t*>(map);
            std::uint8_t sink = 0;
            for (std::size_t pos = have; pos < size; pos += 4096) {
                sink ^= bytes[pos];
            }
            buf[0] ^= sink;
            ::munmap(map, size);
            mapped_bytes += size - have;
        }
    } else if (!counted) {
        for (std::size_t pos = have; pos < size;) {
            got = ::pread(fd, buf.data(), chunk_bytes, static_cast<off_t>(pos));
            if (got <= 0) {
                break;
            }
            pos += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_scan DIR [-j THREADS] [-c CHUNK_KIB] [--mmap]\n");
        return 2;
    }
    unsigned threads = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mmap") == 0) {
            use_mmap = true;
        } else if (i + 1 >= argc) {
            break;
        } else if (std::strcmp(argv[i], "-j") == 0) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "-c") == 0) {
            chunk_bytes = static_cast<std::size_t>(std::max(4, std::atoi(argv[i + 1]))) * 1024;
        }
    }
    const auto bytes0 = brumo::bench::bytes_read_so_far();
    const double cpu0 = brumo::bench::cpu_seconds();
    const auto start = brumo::bench::Clock::now();
    const auto files = brumo::bench::mp3_files(argv[1]);
    brumo::bench::parallel_for(files.size(), threads, [&](std::size_t i) {
        thread_local std::vector<std::uint8_t> buffer;
        floor_one(files[i], buffer);
    });
    const double seconds = brumo::bench::seconds_since(start);
    // Mapped bytes count as read: they were brought into the process all the same.
    brumo::bench::print_result(use_mmap ? "floor-mmap" : "floor", threads, files.size(), seconds,
                               brumo::bench::bytes_read_so_far() - bytes0 + mapped_bytes,
                               brumo::bench::peak_rss_kib(), brumo::bench::cpu_seconds() - cpu0);
    return 0;
}
