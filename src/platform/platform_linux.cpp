// The platform layer on Linux (and other POSIX systems with /proc and renameat2).
#ifndef _WIN32

#include "platform/detail.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brumo::platform {

namespace {

std::error_code last_error() {
    return {errno, std::system_category()};
}
std::error_code error_of(int code) {
    return {code, std::system_category()};
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A file that nobody may write (no write bit at all) counts as read-only, for root as well.
bool is_read_only(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

std::string random_hex(std::size_t bytes) {
    unsigned char raw[16] = {};
    bytes = std::min(bytes, sizeof raw);
    if (::getrandom(raw, bytes, GRND_NONBLOCK) != static_cast<ssize_t>(bytes)) {
        // The name only needs to be unlikely to clash; O_EXCL catches the rest.
        std::uint64_t x = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                          reinterpret_cast<std::uintptr_t>(&raw);
        for (std::size_t i = 0; i < bytes; ++i) {
            raw[i] = static_cast<unsigned char>(x >> ((i % 8) * 8));
        }
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(digits[raw[i] >> 4]);
        out.push_back(digits[raw[i] & 15]);
    }
    return out;
}

// The hidden name beside `name` that the replacement is written under. The name is shortened
// (whole UTF-8 characters) so that the temporary name fits where `name` itself just fits.
std::string temporary_name(const std::string& name, const std::string& unique) {
    constexpr std::string_view suffix = ".brumo-tmp";
    constexpr std::size_t name_max = 255;
    const std::size_t room = name_max - 2 - unique.size() - suffix.size();
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    std::string out(1, '.');
    out.append(name, 0, keep);
    out += '.';
    out += unique;
    out += suffix;
    return out;
}

void sync_folder(const std::filesystem::path& folder) {
    int fd =
        open_retrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Some file systems refuse fsync on a folder; the rename itself has happened.
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

unsigned usable_cpu_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

std::filesystem::path temp_dir() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') {
        return tmpdir;
    }
    // The session's runtime folder belongs to this user alone (mode 0700), unlike the shared
    // /tmp where another user could plant a file or a link under our name. A relative value is
    // invalid by the XDG base directory rules and is ignored.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    return "/tmp";
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& p) {
    return p.native();
}

std::error_code invalid_name_error() {
    return std::make_error_code(std::errc::invalid_argument);
}

std::expected<void, std::error_code> create_directories(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) {
        return std::unexpected(ec);
    }
    return {};
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

namespace {
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}
} // namespace

void write_standard_output(std::string_view text) {
    write_all(STDOUT_FILENO, text);
}

void write_standard_error(std::string_view text) {
    write_all(STDERR_FILENO, text);
}

std::string system_error_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

bool is_access_denied(const std::error_code& ec) {
    return (ec.category() == std::system_category() || ec.category() == std::generic_category()) &&
           (ec.value() == EACCES || ec.value() == EPERM);
}

std::expected<std::filesystem::path, std::error_code>
canonical_path(const std::filesystem::path& p) {
    // O_PATH needs no read permission, so a locked file still has its canonical path.
    int fd = open_retrying(p.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(last_error());
    }
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    struct stat st {};
    bool gone = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
    ::close(fd);
    if (gone) {
        return std::unexpected(error_of(ENOENT));
    }
    if (n > 0 && static_cast<std::size_t>(n) < target.size() && target[0] == '/') {
        target.resize(static_cast<std::size_t>(n));
        return std::filesystem::path(std::move(target));
    }
    // Without /proc: resolve the name instead.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) {
        return std::unexpected(last_error());
    }
    return std::filesystem::path(resolved.get());
}

// ---- File

void File::close() noexcept {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = invalid_handle();
    }
}

std::expected<File, std::error_code> File::open_read(const std::filesystem::path& p) {
    // O_NONBLOCK: opening a FIFO must not hang; it changes nothing for regular files.
    int fd = open_retrying(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::unexpected(last_error());
    }
    return File(fd);
}

std::expected<File, std::error_code> File::open_read_write(const std::filesystem::path& p) {
    int fd = open_retrying(p.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::unexpected(last_error());
    }
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::unexpected(last_error());
    }
    if (is_read_only(st)) {
        return std::unexpected(error_of(EACCES));
    }
    return file;
}

std::expected<std::uint64_t, std::error_code> File::size() const {
    struct stat st {};
    if (::fstat(handle_, &st) != 0) {
        return std::unexpected(last_error());
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::expected<std::size_t, std::error_code> File::read_at(std::uint64_t offset,
                                                          std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(handle_, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_error());
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::expected<void, std::error_code> File::write_at(std::uint64_t offset,
                                                    std::span<const std::uint8_t> bytes) const {
    std::size_t allowed = 0;
    bool ok = detail::take_write_budget(bytes.size(), allowed);
    std::size_t done = 0;
    while (done < allowed) {
        ssize_t n = ::pwrite(handle_, bytes.data() + done, allowed - done,
                             static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_error());
        }
        done += static_cast<std::size_t>(n);
    }
    if (!ok) {
        return std::unexpected(error_of(ENOSPC));
    }
    return {};
}

std::expected<File, std::error_code> File::open_append(const std::filesystem::path& p) {
    // The name may lie in a folder other users can write: never follow a link planted there,
    // never wait on a FIFO, and write only into a regular file of our own that has no other
    // name (a hard link planted there would pass for ours). A new file is readable by this user
    // alone.
    int fd = open_retrying(
        p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
        0600);
    if (fd < 0) {
        return std::unexpected(last_error());
    }
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::unexpected(last_error());
    }
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected(error_of(EINVAL));
    }
    if (st.st_uid != ::geteuid() || st.st_nlink != 1) {
        return std::unexpected(error_of(EACCES));
    }
    // Regular files ignore O_NONBLOCK; clear it anyway so every write blocks as usual.
    (void)::fcntl(fd, F_SETFL, O_APPEND);
    return file;
}

std::expected<void, std::error_code> File::append(std::span<const std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(handle_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_error());
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::expected<void, std::error_code> File::sync() const {
    if (::fsync(handle_) != 0) {
        return std::unexpected(last_error());
    }
    return {};
}

// ---- ReplacementFile

std::expected<ReplacementFile, std::error_code>
ReplacementFile::create_beside(const std::filesystem::path& target) {
    auto resolved = canonical_path(target);
    if (!resolved) {
        return std::unexpected(resolved.error());
    }
    struct stat st {};
    if (::stat(resolved->c_str(), &st) != 0) {
        return std::unexpected(last_error());
    }
    if (S_ISDIR(st.st_mode)) {
        return std::unexpected(error_of(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected(error_of(EINVAL));
    }
    // Replacing needs no write access to the file itself, only to the folder; refuse what could
    // not be written in place, so that a read-only file stays read-only in every sense.
    if (is_read_only(st) || ::faccessat(AT_FDCWD, resolved->c_str(), W_OK, AT_EACCESS) != 0) {
        return std::unexpected(error_of(is_read_only(st) ? EACCES : errno));
    }
    std::filesystem::path folder = resolved->parent_path();
    const std::string name = resolved->filename().string();
    if (detail::new_files_are_refused()) {
        return std::unexpected(error_of(EACCES));
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path temp = folder / temporary_name(name, random_hex(6));
        int fd =
            open_retrying(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            return ReplacementFile(std::move(*resolved), std::move(temp), File(fd));
        }
        if (errno != EEXIST) {
            return std::unexpected(last_error());
        }
    }
    return std::unexpected(error_of(EEXIST));
}

namespace detail {
std::error_code bad_handle_error() {
    return error_of(EBADF);
}
std::error_code incomplete_file_error() {
    return error_of(EIO);
}
} // namespace detail

std::expected<void, std::error_code> ReplacementFile::replace_target() {
    // The target as it is now: its owner and permission bits go to the new file. The owner
    // first, since a change of owner clears set-user-ID and set-group-ID; both before the
    // flush, so that what is flushed is the file as it will stand.
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
        return std::unexpected(last_error());
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
        // Only root may give a file away; a failure keeps the writer as owner.
        if (::fchown(file_.native_handle(), st.st_uid, st.st_gid) != 0) {
            ::fchown(file_.native_handle(), static_cast<uid_t>(-1), st.st_gid);
        }
    }
    if (::fchmod(file_.native_handle(), st.st_mode & 07777) != 0) {
        return std::unexpected(last_error());
    }
    if (auto synced = file_.sync(); !synced) {
        return synced;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return std::unexpected(last_error());
    }
    committed_ = true;
    file_.close();
    sync_folder(target_.parent_path());
    return {};
}

// ---- whole files, moves and removal

namespace detail {
std::expected<std::uint64_t, std::error_code> whole_file_size(const File& file) {
    struct stat st {};
    if (::fstat(file.native_handle(), &st) != 0) {
        return std::unexpected(last_error());
    }
    if (S_ISDIR(st.st_mode)) {
        return std::unexpected(error_of(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        // A device or pipe has no end to read up to.
        return std::unexpected(error_of(EINVAL));
    }
    return static_cast<std::uint64_t>(st.st_size);
}
} // namespace detail

std::expected<void, std::error_code> move_no_replace(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) {
    int code = 0;
    if (detail::renameat2_is_refused()) {
        code = EINVAL;
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    } else {
        code = errno;
    }
    if (code != EINVAL && code != ENOSYS && code != ENOTSUP) {
        return std::unexpected(error_of(code));
    }
    // The file system does not know RENAME_NOREPLACE: a hard link is just as unwilling to
    // replace, and the old name goes once the new one exists.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return std::unexpected(last_error());
    }
    if (::unlink(from.c_str()) != 0) {
        std::error_code failure = last_error();
        ::unlink(to.c_str());
        return std::unexpected(failure);
    }
    return {};
}

std::error_code not_a_file_error(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        const int code = errno;
        struct stat link {};
        // The name is there, but following it fails: a link to nothing, or a loop of links.
        return ::lstat(p.c_str(), &link) == 0 ? error_of(code) : std::error_code();
    }
    if (S_ISREG(st.st_mode)) {
        return {};
    }
    return error_of(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
}

std::expected<void, std::error_code> remove_file(const std::filesystem::path& p) {
    // unlink never removes a folder; Linux answers EISDIR, reported as access denied so that
    // every system gives the same kind of refusal. The file's own permission bits do not
    // matter to unlink, so a read-only file needs no second attempt.
    if (::unlink(p.c_str()) != 0) {
        int code = errno;
        return std::unexpected(error_of(code == EISDIR ? EACCES : code));
    }
    return {};
}

} // namespace brumo::platform

#endif // !_WIN32
