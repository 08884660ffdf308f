#pragma once

// The few operating-system calls that differ between Linux and Windows. Everything above this
// layer speaks std::filesystem::path and std::error_code; nothing above it includes a system
// header.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace brumo::platform {

#ifdef _WIN32
using NativeHandle = void*; // HANDLE
#else
using NativeHandle = int; // file descriptor
#endif

// The number of processors this process may run on (its affinity mask), at least 1.
unsigned usable_cpu_count();

// The user's temporary folder as the system reports it now (on Linux TMPDIR, else
// XDG_RUNTIME_DIR, else /tmp). Looked up anew on every call; empty when the system cannot
// report one.
std::filesystem::path temp_dir();

// "<the system's message for code> (os error <code>)", e.g.
// "No such file or directory (os error 2)".
std::string system_error_text(const std::error_code& ec);

// True when the process or the system is out of file handles or memory (EMFILE, ENFILE, ENOMEM
// and their Windows equivalents): a failure that says nothing about the file that was asked for.
bool is_resource_exhaustion(const std::error_code& ec);

// The final path of an existing file as the file system reports it for an open handle:
// absolute, links resolved (on Windows the "\\?\" form). An error when it cannot be had.
std::expected<std::filesystem::path, std::error_code>
canonical_path(const std::filesystem::path& p);

// The two path grammars. Windows: "/" and "\" both separate, a path may begin with a drive ("C:")
// or a share ("\\server\share"), and "\" is the separator a join adds. The text functions
// take the grammar as an argument, so each system's rules are tested on every system.
enum class PathStyle { posix, windows };
#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::posix;
#endif

// Path texts above this layer are UTF-8. A Linux path is its bytes and passes unchanged (it may
// hold bytes that are not UTF-8: callers check); a Windows path is UTF-16, converted exactly,
// never through the ANSI code page (ill-formed UTF-8 becomes U+FFFD).
std::filesystem::path path_from_utf8(std::string_view text);
// The path's text as UTF-8; none on Windows when it is not valid UTF-16 (a lone surrogate),
// never on Linux.
std::optional<std::string> path_to_utf8(const std::filesystem::path& p);

// The system's error for a path text that cannot name a file (one holding a NUL character):
// EINVAL on Linux, ERROR_INVALID_NAME on Windows.
std::error_code invalid_name_error();

// The record form of a canonical Windows path: one "\\?\" removed from the start (exactly those
// four characters, only at the start), then every "\" replaced by "/". A share's
// "\\?\UNC\server\share\..." becomes "//server/share/...", which opens as the same file (the
// bare "UNC/server/..." would name a folder "UNC" on the current drive). Pure text work, so it
// is tested on every system.
std::string strip_extended_prefix(std::string_view windows_path);

#ifdef _WIN32
// True when `p` itself is a symbolic link or a junction (not what it leads to). Other reparse
// points (cloud placeholders, deduplicated files) are ordinary files and folders.
bool is_folder_link_or_symlink(const std::filesystem::path& p);
#endif

// Creates a folder and its missing parents; success when it exists as a folder already.
std::expected<void, std::error_code> create_directories(const std::filesystem::path& p);

// The arguments of main as UTF-8 (on Windows from the wide command line, not the code page).
std::vector<std::string> utf8_arguments(int argc, char** argv);
// Writes UTF-8 text to standard output or standard error unchanged (no line-end conversion; a
// Windows console gets the text as UTF-16). Failures are ignored.
void write_standard_output(std::string_view text);
void write_standard_error(std::string_view text);

// True for the system's refusals of access (EACCES or EPERM; ERROR_ACCESS_DENIED): among them
// what ReplacementFile::create_beside gives when the folder lets this user create no file.
bool is_access_denied(const std::error_code& ec);

// A file opened for reading only, shared with other readers, writers and deleters; closed when
// the object goes away. Never inherited by child processes.
class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static std::expected<File, std::error_code> open_read(const std::filesystem::path& p);
    // Read and write access to an existing file (never created). A read-only file (on Linux: no
    // write permission bit set for anyone) is refused with EACCES, also for root, as the read-only
    // attribute refuses every writer on Windows.
    static std::expected<File, std::error_code> open_read_write(const std::filesystem::path& p);
    // Access for appending only, the file created when missing (readable by this user only)
    // and never truncated; shared with other readers, writers and deleters. Every append lands
    // at the current end. On Linux a symbolic link at `p` is not followed, and anything but a
    // regular file owned by this user with no other name (no hard link) is refused.
    static std::expected<File, std::error_code> open_append(const std::filesystem::path& p);
    // Takes over a handle this process opened by other means; closed with the object.
    static File adopt(NativeHandle handle) { return File(handle); }

    // Length in bytes of the open file.
    std::expected<std::uint64_t, std::error_code> size() const;
    // Reads up to out.size() bytes at offset; fewer only at the end of the file.
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) const;
    // Writes all of `bytes` at offset (repeating short writes).
    std::expected<void, std::error_code> write_at(std::uint64_t offset,
                                                  std::span<const std::uint8_t> bytes) const;
    // Writes all of `bytes` at the file's current position and moves it past them (repeating
    // short writes): for a file opened with open_append, always at its end.
    std::expected<void, std::error_code> append(std::span<const std::uint8_t> bytes) const;
    std::expected<void, std::error_code> sync() const;
    bool is_open() const { return handle_ != invalid_handle(); }
    NativeHandle native_handle() const { return handle_; }

  private:
    friend class ReplacementFile;
    static NativeHandle invalid_handle() {
#ifdef _WIN32
        return reinterpret_cast<NativeHandle>(static_cast<std::intptr_t>(-1));
#else
        return -1;
#endif
    }
    explicit File(NativeHandle handle) : handle_(handle) {}
    void close() noexcept;
    NativeHandle handle_ = invalid_handle();
};

// A new file beside `target` (same folder, hidden name) that replaces `target` in one atomic
// step on commit(), taking over its permission bits. Removed when not committed, so a failure at
// any step leaves `target` as it was and no stray file behind. `target` must be an existing
// regular file that may be written (a read-only one is refused with EACCES, as by
// File::open_read_write); a symbolic link is followed, and the file it leads to is replaced.
class ReplacementFile {
  public:
    static std::expected<ReplacementFile, std::error_code>
    create_beside(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;

    // Appends to the new file. After a failed write, commit() refuses.
    std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes);
    // Flushes the data to disk, copies the permission bits (and, where allowed, the owner) of
    // `target`, renames over it and flushes the folder. After a failure nothing has changed.
    std::expected<void, std::error_code> commit();
    std::uint64_t bytes_written() const { return written_; }

  private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temp, File file)
        : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(file)) {}
    // commit() once the file is known complete: the system's part of it.
    std::expected<void, std::error_code> replace_target();
    std::filesystem::path target_;
    std::filesystem::path temp_;
    File file_;
    std::uint64_t written_ = 0;
    bool failed_ = false; // a write failed: the file is incomplete and must not be committed
    bool committed_ = false;
};

namespace testing {
// Test hook: after this many more bytes have been written through File::write_at or
// ReplacementFile::write, the write that crosses the limit stores the bytes up to it and fails
// with "no space left on device" (ENOSPC), and so does every later write, until the hook is
// set again. Negative: off (the default).
void fail_writes_after(std::int64_t bytes);
// Test hook: makes ReplacementFile::create_beside fail with access denied where it would create
// the new file, as in a folder this user may not write.
void refuse_new_files(bool refuse);
// Test hook: makes move_no_replace behave as on a file system that refuses renameat2, so that
// its link + unlink path runs.
void refuse_renameat2(bool refuse);
} // namespace testing

// The whole file in memory.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& p);

// Moves a file within one volume and never replaces what is at `to`: the move fails with
// "file exists" when something is there, also when it appeared a moment ago.
std::expected<void, std::error_code> move_no_replace(const std::filesystem::path& from,
                                                     const std::filesystem::path& to);

// Why `p` is no file that a command may move: empty when it names a regular file (links
// followed) or names nothing at all (the move then reports the missing file itself); for a
// folder or a link to one the system's error for a folder (EISDIR on Linux, access denied on
// Windows); for a device, pipe or socket "invalid argument"; for a link that leads nowhere the
// error of following it.
std::error_code not_a_file_error(const std::filesystem::path& p);

// Removes a file, also a read-only one; never a folder (a folder gives the access-denied error,
// EACCES on Linux, ERROR_ACCESS_DENIED on Windows). A symbolic link is removed, not its target.
std::expected<void, std::error_code> remove_file(const std::filesystem::path& p);

// The join the commands use to form a path they hand back to the page: `parent` exactly as
// received, the separator of the grammar ("\" on Windows, "/" on Linux), then `name`. No
// separator after an empty parent, after one that ends in a separator of the grammar, nor after
// a bare Windows drive ("D:" names the drive's current folder: "D:x" stays in it).
std::string join_for_display(std::string_view parent, std::string_view name,
                             PathStyle style = native_path_style);

} // namespace brumo::platform
