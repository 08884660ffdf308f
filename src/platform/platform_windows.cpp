// The platform layer on Windows (built with mingw-w64; its tests run under Wine). Kept close to
// the Linux file, so that both systems behave alike.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "platform/detail.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <random>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

namespace brumo::platform {

namespace {

std::error_code error_of(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}
std::error_code last_error() {
    return error_of(::GetLastError());
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                  0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring random_hex() {
    std::random_device device;
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    for (int i = 0; i < 3; ++i) {
        unsigned value = device();
        for (int j = 0; j < 4; ++j) {
            out.push_back(digits[(value >> (j * 4)) & 15]);
        }
    }
    return out;
}

// The hidden name beside `name` that the replacement is written under, shortened (whole
// characters) so that it fits in a path component where `name` itself just fits: 255 UTF-16
// units on NTFS, 255 bytes of UTF-8 where Wine keeps the files on a Linux file system. Limiting
// the UTF-8 length limits both, as no character takes fewer bytes than UTF-16 units.
std::wstring temporary_name(const std::wstring& name, const std::wstring& unique) {
    constexpr std::wstring_view suffix = L".brumo-tmp";
    constexpr std::size_t name_max = 255;
    const std::size_t room = name_max - 2 - unique.size() - suffix.size();
    std::size_t keep = 0;
    std::size_t bytes = 0;
    while (keep < name.size()) {
        const wchar_t c = name[keep];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && keep + 1 < name.size() &&
                          name[keep + 1] >= 0xDC00 && name[keep + 1] <= 0xDFFF;
        const std::size_t size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > room) {
            break;
        }
        bytes += size;
        keep += pair ? 2 : 1;
    }
    std::wstring out(1, L'.');
    out.append(name, 0, keep);
    out += L'.';
    out += unique;
    out += suffix;
    return out;
}

} // namespace

unsigned usable_cpu_count() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) &&
        process_mask != 0) {
        unsigned count = 0;
        for (; process_mask != 0; process_mask &= process_mask - 1) {
            ++count;
        }
        return count;
    }
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1u;
}

std::filesystem::path temp_dir() {
    // GetTempPath2W (newer systems) gives SYSTEM its own folder; for a user both agree.
    using TempPathFn = DWORD(WINAPI*)(DWORD, LPWSTR);
    static const TempPathFn temp_path2 = reinterpret_cast<TempPathFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
    wchar_t buffer[MAX_PATH + 2];
    DWORD n = temp_path2 != nullptr ? temp_path2(MAX_PATH + 2, buffer)
                                    : ::GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) {
        return {};
    }
    return std::filesystem::path(std::wstring(buffer, n));
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(to_wide(text));
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& p) {
    const std::wstring& text = p.native();
    if (text.empty()) {
        return std::string();
    }
    // WC_ERR_INVALID_CHARS: a lone surrogate fails instead of becoming U+FFFD.
    const int size = static_cast<int>(text.size());
    int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0,
                                  nullptr, nullptr);
    if (n <= 0) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::error_code invalid_name_error() {
    return error_of(ERROR_INVALID_NAME);
}

std::expected<void, std::error_code> create_directories(const std::filesystem::path& p) {
    if (::CreateDirectoryW(p.c_str(), nullptr)) {
        return {};
    }
    DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_ACCESS_DENIED) {
        // A drive root answers access denied; what counts is whether a folder is there.
        DWORD attributes = ::GetFileAttributesW(p.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {};
        }
        return std::unexpected(error_of(code));
    }
    if (code != ERROR_PATH_NOT_FOUND) {
        return std::unexpected(error_of(code));
    }
    std::filesystem::path parent =
        p.has_filename() ? p.parent_path() : p.parent_path().parent_path();
    if (parent.empty() || parent == p || !parent.has_relative_path()) {
        return std::unexpected(error_of(code)); // no folder above to create: the drive is missing
    }
    if (auto made = platform::create_directories(parent); !made) {
        return made;
    }
    if (!::CreateDirectoryW(p.c_str(), nullptr)) {
        return std::unexpected(last_error());
    }
    return {};
}

bool is_folder_link_or_symlink(const std::filesystem::path& p) {
    WIN32_FIND_DATAW data{};
    HANDLE found = ::FindFirstFileW(p.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(found);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    // Wine shows a Linux symbolic link as a reparse point without a tag.
    const DWORD tag = data.dwReserved0;
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT || tag == 0;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(to_utf8(wide[i]));
    }
    ::LocalFree(wide);
    return out;
}

namespace {
void write_to(DWORD which, std::string_view text) {
    HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) {
        const std::wstring wide = to_wide(text);
        DWORD written = 0;
        ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        if (!::WriteFile(h, text.data(), chunk, &written, nullptr) || written == 0) {
            return;
        }
        text.remove_prefix(written);
    }
}
} // namespace

void write_standard_output(std::string_view text) {
    write_to(STD_OUTPUT_HANDLE, text);
}

void write_standard_error(std::string_view text) {
    write_to(STD_ERROR_HANDLE, text);
}

std::string system_error_text(const std::error_code& ec) {
    std::string text;
    if (ec.category() == std::system_category()) {
        LPWSTR message = nullptr;
        DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(ec.value()), 0,
                                   reinterpret_cast<LPWSTR>(&message), 0, nullptr);
        if (n != 0 && message != nullptr) {
            std::wstring_view view(message, n);
            while (!view.empty() &&
                   (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ')) {
                view.remove_suffix(1);
            }
            text = to_utf8(view);
        }
        if (message != nullptr) {
            ::LocalFree(message);
        }
    } else {
        text = ec.message();
    }
    return text + " (os error " + std::to_string(ec.value()) + ")";
}

bool is_access_denied(const std::error_code& ec) {
    return ec.category() == std::system_category() && ec.value() == ERROR_ACCESS_DENIED;
}

std::expected<std::filesystem::path, std::error_code>
canonical_path(const std::filesystem::path& p) {
    // No access rights asked: a file that others hold locked still has its final path.
    HANDLE h = ::CreateFileW(p.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_error());
    }
    std::wstring buffer(MAX_PATH, L'\0');
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD n =
        ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
    if (n >= buffer.size()) {
        // Too small: n is the size needed, terminator included.
        buffer.resize(n);
        n = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
    }
    std::error_code failure = n == 0 || n >= buffer.size() ? last_error() : std::error_code{};
    ::CloseHandle(h);
    if (failure) {
        return std::unexpected(failure);
    }
    buffer.resize(n);
    return std::filesystem::path(std::move(buffer));
}

// ---- File

void File::close() noexcept {
    if (handle_ != invalid_handle()) {
        ::CloseHandle(handle_);
        handle_ = invalid_handle();
    }
}

std::expected<File, std::error_code> File::open_read(const std::filesystem::path& p) {
    HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_error());
    }
    return File(h);
}

std::expected<File, std::error_code> File::open_read_write(const std::filesystem::path& p) {
    // The read-only attribute makes this fail with ERROR_ACCESS_DENIED.
    HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_error());
    }
    File file(h);
    // Wine run as root opens a read-only file all the same: the attribute is checked here too.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        return std::unexpected(last_error());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return std::unexpected(error_of(ERROR_ACCESS_DENIED));
    }
    return file;
}

std::expected<File, std::error_code> File::open_append(const std::filesystem::path& p) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the current end.
    HANDLE h = ::CreateFileW(p.c_str(), FILE_APPEND_DATA, share_all, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_error());
    }
    // Windows appends atomically; Wine finds the end and then writes, so two appenders can land
    // on one offset. A lock on a byte far past any end (no reader or writer ever touches it)
    // keeps the appenders that honour it apart until the handle closes. A holder that never
    // lets go delays an append by a second at most.
    OVERLAPPED far_byte{};
    far_byte.Offset = 0xFFFFFFFFu;
    far_byte.OffsetHigh = 0x7FFFFFFFu;
    const ULONGLONG give_up = ::GetTickCount64() + 1000;
    while (
        !::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_byte) &&
        ::GetLastError() == ERROR_LOCK_VIOLATION && ::GetTickCount64() < give_up) {
        ::Sleep(0);
    }
    return File(h);
}

std::expected<void, std::error_code> File::append(std::span<const std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr)) {
            return std::unexpected(last_error());
        }
        done += written;
    }
    return {};
}

std::expected<std::uint64_t, std::error_code> File::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) {
        return std::unexpected(last_error());
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::expected<std::size_t, std::error_code> File::read_at(std::uint64_t offset,
                                                          std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        OVERLAPPED at{};
        std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle_, out.data() + done, chunk, &got, &at)) {
            DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF) {
                break;
            }
            return std::unexpected(error_of(code));
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

std::expected<void, std::error_code> File::write_at(std::uint64_t offset,
                                                    std::span<const std::uint8_t> bytes) const {
    std::size_t allowed = 0;
    bool ok = detail::take_write_budget(bytes.size(), allowed);
    std::size_t done = 0;
    while (done < allowed) {
        OVERLAPPED at{};
        std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(allowed - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(handle_, bytes.data() + done, chunk, &put, &at)) {
            return std::unexpected(last_error());
        }
        done += put;
    }
    if (!ok) {
        return std::unexpected(error_of(ERROR_DISK_FULL));
    }
    return {};
}

std::expected<void, std::error_code> File::sync() const {
    if (!::FlushFileBuffers(handle_)) {
        return std::unexpected(last_error());
    }
    return {};
}

// ---- ReplacementFile

std::expected<ReplacementFile, std::error_code>
ReplacementFile::create_beside(const std::filesystem::path& link_or_target) {
    // A symbolic link is followed, as on Linux: the file it leads to is replaced.
    auto resolved = canonical_path(link_or_target);
    if (!resolved) {
        return std::unexpected(resolved.error());
    }
    const std::filesystem::path& target = *resolved;
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::unexpected(last_error());
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return std::unexpected(error_of(ERROR_ACCESS_DENIED));
    }
    // Proves that the file may be written now (access rights, other programs' sharing).
    if (auto probe = File::open_read_write(target); !probe) {
        return std::unexpected(probe.error());
    }
    std::filesystem::path folder = target.parent_path();
    const std::wstring name = target.filename().wstring();
    if (detail::new_files_are_refused()) {
        return std::unexpected(error_of(ERROR_ACCESS_DENIED));
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path temp = folder / temporary_name(name, random_hex());
        HANDLE h =
            ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            return ReplacementFile(target, std::move(temp), File(h));
        }
        DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            return std::unexpected(error_of(code));
        }
    }
    return std::unexpected(error_of(ERROR_FILE_EXISTS));
}

namespace detail {
std::error_code bad_handle_error() {
    return error_of(ERROR_INVALID_HANDLE);
}
std::error_code incomplete_file_error() {
    return error_of(ERROR_WRITE_FAULT);
}
} // namespace detail

std::expected<void, std::error_code> ReplacementFile::replace_target() {
    if (auto synced = file_.sync(); !synced) {
        return synced;
    }
    // The new file takes the target's attributes (it was created hidden).
    DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::unexpected(last_error());
    }
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    if (!::SetFileInformationByHandle(file_.native_handle(), FileBasicInfo, &basic, sizeof basic)) {
        return std::unexpected(last_error());
    }
    file_.close();
    // A rename within the folder: atomic on NTFS, and the target is never left missing.
    if (!::MoveFileExW(temp_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::unexpected(last_error());
    }
    committed_ = true;
    return {};
}

// ---- whole files, moves and removal

namespace detail {
std::expected<std::uint64_t, std::error_code> whole_file_size(const File& file) {
    // A folder does not open for reading here (access denied), so only the length is wanted.
    return file.size();
}
} // namespace detail

std::expected<void, std::error_code> move_no_replace(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything is at `to`, and without
    // MOVEFILE_COPY_ALLOWED it stays on one volume.
    if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) {
        return std::unexpected(last_error());
    }
    return {};
}

std::error_code not_a_file_error(const std::filesystem::path& p) {
    // No access asked: only what the name leads to is queried (links followed), so a file that
    // another program holds open still answers; FILE_FLAG_BACKUP_SEMANTICS lets a folder open.
    HANDLE handle = ::CreateFileW(p.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // The name is there, but following it fails: a link to nothing.
        return ::GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES ? error_of(code)
                                                                          : std::error_code();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(handle, &info);
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // What the system itself answers when a folder is opened as a file.
        return error_of(ERROR_ACCESS_DENIED);
    }
    if (type != FILE_TYPE_DISK) {
        return error_of(ERROR_INVALID_PARAMETER);
    }
    return {};
}

std::expected<void, std::error_code> remove_file(const std::filesystem::path& p) {
    DWORD attributes = ::GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::unexpected(error_of(ERROR_ACCESS_DENIED));
    }
    if (::DeleteFileW(p.c_str())) {
        return {};
    }
    DWORD first = ::GetLastError();
    if (first == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        if (::SetFileAttributesW(p.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
            if (::DeleteFileW(p.c_str())) {
                return {};
            }
            ::SetFileAttributesW(p.c_str(), attributes);
        }
    }
    return std::unexpected(error_of(first));
}

} // namespace brumo::platform

#endif // _WIN32
