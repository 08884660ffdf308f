#include "lib/crash_log.hpp"

#include "platform/platform.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace brumo {

namespace {

constexpr const char* file_name = "brumo_crash_log.txt";

// Writes all of [data, data + size); false when a write fails.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string crash_log_path() {
    try {
        const std::filesystem::path folder = platform::temp_dir();
        if (folder.empty()) {
            return {};
        }
        // operator/ adds no second separator after a folder that already ends with one.
        return (folder / file_name).string();
    } catch (...) {
        return {};
    }
}

void append_crash_log(std::string_view text) noexcept {
    const std::string path = crash_log_path();
    if (path.empty()) {
        return;
    }
    // Append-only access: every write lands at the current end of the file, also when other
    // processes append to it at the same moment. Opened and closed per entry, never buffered.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    if (write_all(fd, text.data(), text.size())) {
        write_all(fd, "\n", 1);
    }
    ::close(fd);
}

} // namespace brumo
