/*
 * Gives the tests scratch folders, whole-file reads and writes, shell commands, environment
 * changes that undo themselves, and error texts for the running system. Text that stands for a
 * path goes through the platform layer's UTF-8 conversions in both directions, and the error
 * messages of the file helpers use utf8() for that. The file helpers and TempDir's constructor
 * report failure by throwing, run_command by returning -1. The environment is shared by the whole
 * process, so nested ScopedEnv objects for one variable must end in reverse order of creation to
 * bring the first value back.
 */
#include "support/temp_dir.hpp"

#include "platform/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brumo::test {

TempDir::TempDir() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    // A name already taken leads to another random one, whether create_directory returns false
    // without an error (a folder is there) or reports file_exists. Another error would hit the
    // next name too, so it ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // "brumo-test-" is 11 characters, the hex number 8 and the terminator 1: 20 of the 32
        // bytes.
        char name[32];
        std::snprintf(name, sizeof name, "brumo-test-%08x", static_cast<unsigned>(random()));
        std::error_code ec;
        // True means that this call made the folder, so two test processes that draw the same
        // number cannot end up sharing one.
        if (std::filesystem::create_directory(base / name, ec)) {
            path_ = base / name;
            return;
        }
        if (ec && ec != std::errc::file_exists) {
            throw std::runtime_error("cannot create a test folder: " + ec.message());
        }
    }
    throw std::runtime_error("cannot create a test folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders (and on Windows read-only files) behind; make them
    // writable so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // This has to come before the increment, which opens the folder the iterator stands on and
        // would fail without the permission.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::operator/(std::string_view name) const {
    return path_ / u8path(name);
}

std::filesystem::path u8path(std::string_view text) {
    return platform::path_from_utf8(text);
}

std::string display_joined(std::string parent, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        // No second separator after a parent that ends in one ("C:/", "//server/share/").
        if (!parent.empty() && parent.back() != '/' && !parent.ends_with(join_separator)) {
            parent += join_separator;
        }
        parent += name;
    }
    return parent;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + utf8(path));
    }
    // Stream buffer iterators take the bytes as they are, without skipping whitespace; an empty
    // file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers opening and writing, because a write on a stream that failed to open leaves
    // it failed.
    if (!out) {
        throw std::runtime_error("cannot write " + utf8(path));
    }
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

#ifdef _WIN32
int run_command(const std::string&, std::string*) {
    return -1;
}

bool have_program(const std::string&) {
    return false;
}
#else
int run_command(const std::string& command_line, std::string* output) {
    FILE* pipe = ::popen(command_line.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    std::size_t n;
    // Reads to the end even when nobody wants the output, so the command cannot block on a full
    // pipe. Text is appended, so what `output` held before stays in front.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output != nullptr) {
            output->append(buffer, n);
        }
    }
    int status = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_program(const std::string& name) {
    return run_command("command -v '" + name + "' >/dev/null 2>&1") == 0;
}
#endif

namespace {
std::optional<std::string> get_env(const std::string& name) {
#ifdef _WIN32
    // Wide, so that a value outside the ANSI code page comes back as it was set.
    if (const wchar_t* old = ::_wgetenv(platform::path_from_utf8(name).c_str())) {
        return utf8(std::filesystem::path(old));
    }
#else
    // Copied into a string at once, since a later setenv may invalidate the pointer. A variable
    // set to "" comes back as an empty string, not as nullopt.
    if (const char* old = std::getenv(name.c_str())) {
        return old;
    }
#endif
    return std::nullopt;
}
} // namespace

void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // _wputenv_s keeps the C library and the process environment (GetTempPathW reads it) in
    // step; an empty value removes the variable.
    ::_wputenv_s(platform::path_from_utf8(name).c_str(),
                 value ? platform::path_from_utf8(*value).c_str() : L"");
#else
    // The 1 lets setenv replace an existing value. An empty string leaves the variable set here;
    // nullopt is what removes it.
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

// get_env reads name_, because `name` has been moved from by then. That depends on name_ being
// declared before old_.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(get_env(name_)) {
    set_env(name_, value);
}

// Null is turned into nullopt first, since a std::string must not be built from a null pointer.
ScopedEnv::ScopedEnv(std::string name, const char* value)
    : ScopedEnv(std::move(name),
                value != nullptr ? std::optional<std::string>(value) : std::nullopt) {}

ScopedEnv::~ScopedEnv() {
    set_env(name_, old_);
}

#ifdef _WIN32
TempFolderOverride::TempFolderOverride(const std::string& folder)
    : tmp_("TMP", folder), temp_("TEMP", folder) {}
#else
TempFolderOverride::TempFolderOverride(const std::string& folder) : tmpdir_("TMPDIR", folder) {}
#endif

std::error_code os_error(int posix_code, unsigned long windows_code) {
#ifdef _WIN32
    (void)posix_code;
    return {static_cast<int>(windows_code), std::system_category()};
#else
    (void)windows_code;
    return {posix_code, std::system_category()};
#endif
}

std::string os_error_text(int posix_code, unsigned long windows_code) {
    return platform::system_error_text(os_error(posix_code, windows_code));
}

std::string utf8(const std::filesystem::path& path) {
    // The fallback text lets a failure message be built even for a path that has no UTF-8 form.
    return platform::path_to_utf8(path).value_or("(not Unicode)");
}

bool tools_required() {
#ifdef _WIN32
    return false;
#else
    const char* value = std::getenv("BRUMO_REQUIRE_TOOLS");
    // Unset, "0" and "true" all count as not required.
    return value != nullptr && std::string_view(value) == "1";
#endif
}

} // namespace brumo::test
