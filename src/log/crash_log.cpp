#include "log/crash_log.hpp"

#include "platform/platform.hpp"

#include <cstdint>
#include <span>

namespace brumo {

namespace {

constexpr const char* file_name = "brumo_crash_log.txt";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::filesystem::path crash_log_path() {
    try {
        const std::filesystem::path folder = platform::temp_dir();
        if (folder.empty()) {
            return {};
        }
        // operator/ adds no second separator after a folder that already ends with one.
        return folder / file_name;
    } catch (...) {
        return {};
    }
}

void append_crash_log(std::string_view text) noexcept {
    const std::filesystem::path path = crash_log_path();
    if (path.empty()) {
        return;
    }
    // Append-only access: every write lands at the current end of the file, also when other
    // processes append to it at the same moment. Opened and closed per entry, never buffered.
    auto file = platform::File::open_append(path);
    if (!file) {
        return;
    }
    if (file->append(bytes_of(text))) {
        (void)file->append(bytes_of("\n"));
    }
}

} // namespace brumo
