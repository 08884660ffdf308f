// get_mp3_metadata: the folder scan.

#include "mp3/scan.hpp"

#include "log/crash_log.hpp"
#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/id3v2/id3v2.hpp"
#include "mp3/io/byte_source.hpp"
#include "mp3/mpeg/mpeg.hpp"
#include "mp3/path_text.hpp"
#include "mp3/utf8.hpp"
#include "mp3/walk.hpp"
#include "mp3/year.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace brumo::mp3 {

namespace fs = std::filesystem;

namespace {

// The path's text in UTF-8. Only paths with an exact text are scanned (has_exact_text).
std::string text_of(const fs::path& p) {
    return platform::path_to_utf8(p).value_or(std::string());
}

// The record's `path`: the canonical path as text, with the Windows extended-length prefix
// removed and "/" as separator.
std::string record_path(const std::string& canonical_text) {
#ifdef _WIN32
    return platform::strip_extended_prefix(canonical_text);
#else
    return utf8_lossy(canonical_text);
#endif
}

// True when the record's `path` names this file and no other: a command opens the file again
// from that text, and a path that has no exact text (bytes that are not UTF-8 on Linux, code
// units that are not UTF-16 on Windows) would come back with U+FFFD in it.
bool has_exact_text(const fs::path& p) {
    const auto text = platform::path_to_utf8(p);
    return text && is_valid_utf8(*text);
}

std::string record_filename(const std::string& canonical_text) {
    const auto name = path_file_name(canonical_text);
    if (!name || !is_valid_utf8(*name)) {
        return {};
    }
    return std::string(*name);
}

bool is_mp3_extension(std::optional<std::string_view> ext) {
    if (!ext || ext->size() != 3) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower((*ext)[0]) == 'm' && lower((*ext)[1]) == 'p' && (*ext)[2] == '3';
}

// True when the walked entry's name has the extension "mp3" in any letter case. A path with no
// UTF-8 form (Windows code units that are not UTF-16, in the name or a folder above it) is
// judged by the extension of its name alone, which has one when it is "mp3".
bool names_mp3(const fs::path& walked) {
    if (const auto text = platform::path_to_utf8(walked)) {
        const auto name = path_file_name(*text);
        return name && is_mp3_extension(name_extension(*name));
    }
    const auto ext = platform::path_to_utf8(walked.extension()); // "" or "." and the rest
    return ext && !ext->empty() && is_mp3_extension(std::string_view(*ext).substr(1));
}

// The canonical path of a walked entry. Below a canonical root every folder on the way is a
// real folder (links are not entered), so only the entry itself can be a link: a plain entry's
// canonical path is the canonical root and the names below it, without asking the system.
// An exhausted process is an error: the walked path in its place would be a plainly wrong one.
std::expected<fs::path, std::error_code>
canonical_of(const fs::path& walked, bool is_symlink, const fs::path& root,
             const std::optional<fs::path>& canonical_root) {
    if (!is_symlink && canonical_root) {
        using Char = fs::path::value_type;
        const auto is_separator = [](Char c) {
            return c == Char('/') || c == fs::path::preferred_separator;
        };
        std::basic_string_view<Char> below(walked.native());
        below.remove_prefix(std::min(below.size(), root.native().size()));
        while (!below.empty() && is_separator(below.front())) {
            below.remove_prefix(1);
        }
        fs::path::string_type joined = canonical_root->native();
        if (!below.empty()) {
            // The canonical root has only native separators ("/" does not separate after the
            // Windows "\\?\" prefix), and so does what the walk appended below the root.
            if (joined.empty() || !is_separator(joined.back())) {
                joined += fs::path::preferred_separator;
            }
            joined += below;
        }
        return fs::path(std::move(joined));
    }
    auto canonical = platform::canonical_path(walked);
    if (canonical) {
        return std::move(*canonical);
    }
    if (platform::is_resource_exhaustion(canonical.error())) {
        return std::unexpected(canonical.error());
    }
    return walked;
}

// Fills one record; fails only when the process is exhausted, since a file that cannot be
// opened then is not locked, and its record would say so.
std::error_code fill_record(const fs::path& canonical, Mp3Metadata& record, FileSource& source) {
    const std::string canonical_text = text_of(canonical);
    record.path = record_path(canonical_text);
    // One open serves the lock test, the tag, the duration, the size and the first frame.
    const auto opened = source.reopen(canonical);
    if (!opened && platform::is_resource_exhaustion(opened.error())) {
        return opened.error();
    }
    record.is_locked = !opened.has_value();
    record.filename = record_filename(canonical_text);
    if (!opened) {
        std::error_code ec;
        const auto size = fs::file_size(canonical, ec);
        if (platform::is_resource_exhaustion(ec)) {
            return ec;
        }
        record.size = ec ? 0 : size;
        return {};
    }
    // The scan needs texts only: picture bytes are stepped over, not read.
    id3v2::ReadOptions options;
    options.picture_data = false;
    auto tag = id3v2::read_tag(source, options);
    // Duration and first frame from one walk, so the start of the file is read once.
    const auto audio = mpeg::read_audio_info(source);
    if (const auto& d = audio.duration;
        d && std::isfinite(d->seconds) && d->seconds >= 0 && d->seconds < 1.8e19) {
        record.duration = static_cast<std::uint64_t>(d->seconds);
    }
    record.size = source.size();
    if (const auto& first = audio.first_frame) {
        record.bitrate = first->bitrate_kbps;
        record.sample_rate = first->sample_rate;
    }
    source.close();
    if (tag) {
        record.title = tag->first_text("TIT2");
        record.artist = tag->first_text("TPE1");
        record.album = tag->first_text("TALB");
        if (auto year = tag->first_text("TYER")) {
            record.year = parse_year(*year);
        }
    }
    return {};
}

} // namespace

unsigned scan_thread_count(std::size_t files) {
    const unsigned hardware = platform::usable_cpu_count();
    const unsigned wanted = std::min(hardware, max_scan_threads);
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(wanted, files)));
}

std::expected<ScanList, std::error_code> scan_file_list(const fs::path& root) {
    ScanList list;
    std::optional<fs::path> canonical_root;
    if (auto canonical = platform::canonical_path(root)) {
        canonical_root = std::move(*canonical);
    } else if (platform::is_resource_exhaustion(canonical.error())) {
        return std::unexpected(canonical.error());
    }
    std::error_code failure;
    const auto walk_failure = walk_tree(root, [&](const WalkEntry& entry) {
        if (!entry.is_regular_file) {
            return true;
        }
        if (!names_mp3(entry.path)) {
            return true;
        }
        fs::path file;
        if (entry.is_root) {
            file = canonical_root ? *canonical_root : entry.path;
        } else if (auto canonical =
                       canonical_of(entry.path, entry.is_symlink, root, canonical_root)) {
            file = std::move(*canonical);
        } else {
            failure = canonical.error();
            return false;
        }
        // No command could reach it by its record, and another file may share that text.
        if (!has_exact_text(file)) {
            ++list.left_out;
            return true;
        }
        list.files.push_back(std::move(file));
        return true;
    });
    if (walk_failure) {
        return std::unexpected(walk_failure);
    }
    if (failure) {
        return std::unexpected(failure);
    }
    return list;
}

std::expected<std::vector<Mp3Metadata>, std::error_code>
scan_files(const std::vector<fs::path>& files, unsigned threads) {
    std::vector<Mp3Metadata> records(files.size());
    std::atomic<std::size_t> next{0};
    // The first exhaustion any reader meets ends the scan for all of them.
    std::atomic<bool> stopped{false};
    std::mutex failure_mutex;
    std::error_code failure;
    const auto fail = [&](const std::error_code& ec) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) {
            failure = ec;
        }
        stopped.store(true, std::memory_order_relaxed);
    };
    const auto out_of_memory = std::make_error_code(std::errc::not_enough_memory);
    const auto work = [&] {
        try {
            FileSource source; // one window per reader, reused for every file
            while (!stopped.load(std::memory_order_relaxed)) {
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= files.size()) {
                    return;
                }
                try {
                    if (const auto ec = fill_record(files[i], records[i], source)) {
                        fail(ec);
                    }
                } catch (const std::bad_alloc&) {
                    source.close();
                    fail(out_of_memory);
                } catch (const std::exception&) {
                    // A reader refused a size it cannot hold: the fields read so far stay.
                    source.close();
                }
            }
        } catch (const std::bad_alloc&) {
            fail(out_of_memory); // no window for this reader
        }
    };
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(files.size())));
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads than asked; the calling thread still does the rest
        }
    }
    work();
    for (auto& w : workers) {
        w.join();
    }
    if (failure) {
        return std::unexpected(failure);
    }
    return records;
}

std::expected<std::vector<Mp3Metadata>, CommandError> get_mp3_metadata(std::string dir_path) {
    append_crash_log(texts::scan_called(dir_path));
    // The folder must exist (links followed); a file passes too and is scanned alone.
    const auto root = fs_path(dir_path);
    std::error_code ec;
    if (root) {
        [[maybe_unused]] const auto status = fs::status(*root, ec);
    }
    if (root && platform::is_resource_exhaustion(ec)) {
        return std::unexpected(texts::scan_failed(ec));
    }
    if (!root || ec) {
        return std::unexpected(texts::directory_missing(dir_path));
    }
    auto list = scan_file_list(*root);
    if (!list) {
        return std::unexpected(texts::scan_failed(list.error()));
    }
    if (list->left_out > 0) {
        append_crash_log(texts::scan_left_out(list->left_out));
    }
    auto records = scan_files(list->files, scan_thread_count(list->files.size()));
    if (!records) {
        return std::unexpected(texts::scan_failed(records.error()));
    }
    return std::move(*records);
}

} // namespace brumo::mp3
