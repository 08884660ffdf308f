// The parts of the platform layer that are the same on every system: pure text work, the
// write-failure test hook and what is built on File alone.

#include "platform/detail.hpp"
#include "platform/platform.hpp"

#include <atomic>
#include <utility>

namespace brumo::platform {

std::string strip_extended_prefix(std::string_view windows_path) {
    constexpr std::string_view prefix = R"(\\?\)";
    constexpr std::string_view share = R"(\\?\UNC\)";
    std::string out;
    if (windows_path.starts_with(share)) {
        windows_path.remove_prefix(share.size());
        out = "//";
    } else if (windows_path.starts_with(prefix)) {
        windows_path.remove_prefix(prefix.size());
    }
    out.append(windows_path);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

bool is_resource_exhaustion(const std::error_code& ec) {
    // The comparison goes through the portable conditions, so it holds for the system's own codes
    // and for those std::filesystem reports alike. On Windows the C++ library maps
    // ERROR_TOO_MANY_OPEN_FILES to EMFILE, ERROR_NOT_ENOUGH_MEMORY and ERROR_OUTOFMEMORY to
    // ENOMEM.
    return ec == std::errc::too_many_files_open || ec == std::errc::too_many_files_open_in_system ||
           ec == std::errc::not_enough_memory;
}

std::string join_for_display(std::string_view parent, std::string_view name, PathStyle style) {
    const bool windows = style == PathStyle::windows;
    std::string out;
    out.reserve(parent.size() + 1 + name.size());
    out.append(parent);
    // An empty parent (a bare file name) gets no separator, as a path join would do. On Linux
    // "\" is an ordinary character of a name.
    const bool ends_in_separator =
        !parent.empty() && (parent.back() == '/' || (windows && parent.back() == '\\'));
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool bare_drive =
        windows && parent.size() == 2 && parent[1] == ':' && is_letter(parent[0]);
    if (!parent.empty() && !ends_in_separator && !bare_drive) {
        out.push_back(windows ? '\\' : '/');
    }
    out.append(name);
    return out;
}

namespace {
std::atomic<std::int64_t> write_budget{-1};
std::atomic<bool> renameat2_refused{false};
std::atomic<bool> new_files_refused{false};
} // namespace

namespace testing {
void fail_writes_after(std::int64_t bytes) {
    write_budget.store(bytes);
}
void refuse_renameat2(bool refuse) {
    renameat2_refused.store(refuse);
}
void refuse_new_files(bool refuse) {
    new_files_refused.store(refuse);
}
} // namespace testing

namespace detail {

bool take_write_budget(std::size_t wanted, std::size_t& allowed) {
    allowed = wanted;
    std::int64_t budget = write_budget.load(std::memory_order_relaxed);
    if (budget < 0) {
        return true;
    }
    if (static_cast<std::uint64_t>(budget) < wanted) {
        allowed = static_cast<std::size_t>(budget);
        write_budget.store(0);
        return false;
    }
    write_budget.store(budget - static_cast<std::int64_t>(wanted));
    return true;
}

bool renameat2_is_refused() {
    return renameat2_refused.load(std::memory_order_relaxed);
}

bool new_files_are_refused() {
    return new_files_refused.load(std::memory_order_relaxed);
}

} // namespace detail

File::~File() {
    close();
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, invalid_handle())) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalid_handle());
    }
    return *this;
}

ReplacementFile::~ReplacementFile() {
    file_.close();
    if (!committed_ && !temp_.empty()) {
        (void)remove_file(temp_);
    }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})),
      file_(std::move(other.file_)), written_(other.written_), failed_(other.failed_),
      committed_(std::exchange(other.committed_, true)) {}

std::expected<void, std::error_code> ReplacementFile::write(std::span<const std::uint8_t> bytes) {
    if (committed_ || !file_.is_open()) {
        return std::unexpected(detail::bad_handle_error());
    }
    auto written = file_.write_at(written_, bytes);
    if (!written) {
        failed_ = true;
        return written;
    }
    written_ += bytes.size();
    return {};
}

std::expected<void, std::error_code> ReplacementFile::commit() {
    if (committed_ || !file_.is_open()) {
        return std::unexpected(detail::bad_handle_error());
    }
    if (failed_) {
        return std::unexpected(detail::incomplete_file_error());
    }
    return replace_target();
}

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& p) {
    auto file = File::open_read(p);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto size = detail::whole_file_size(*file);
    if (!size) {
        return std::unexpected(size.error());
    }
    const std::size_t wanted = static_cast<std::size_t>(*size);
    std::string out;
    std::error_code failure;
    out.resize_and_overwrite(wanted, [&](char* data, std::size_t) {
        // libstdc++ 12 passes the capacity as the size argument: use our own.
        auto got = file->read_at(0, std::span(reinterpret_cast<std::uint8_t*>(data), wanted));
        if (!got) {
            failure = got.error();
            return std::size_t{0};
        }
        return *got;
    });
    if (failure) {
        return std::unexpected(failure);
    }
    // The file may have grown since the size was taken: read on to its end.
    if (out.size() == wanted) {
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            auto got = file->read_at(out.size(), chunk);
            if (!got) {
                return std::unexpected(got.error());
            }
            if (*got == 0) {
                break;
            }
            out.append(reinterpret_cast<const char*>(chunk), *got);
        }
    }
    return out;
}

} // namespace brumo::platform
