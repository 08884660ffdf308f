#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brumo::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// guard goes out of scope. Every test that writes files works inside one.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `name` is UTF-8 (on Windows a narrow path would be read in the ANSI code page).
    std::filesystem::path operator/(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

// A path from UTF-8 text, as the commands make it; for names outside ASCII in tests
// (`dir / u8path("曲.mp3")`), since a narrow path is read in the ANSI code page on Windows.
std::filesystem::path u8path(std::string_view text);

// The separator the commands' joins add to a parent as received ("\\" on Windows).
#ifdef _WIN32
inline constexpr std::string_view join_separator = "\\";
#else
inline constexpr std::string_view join_separator = "/";
#endif

// What organize and rename hand back: `parent` as sent, then each name after join_separator
// (none after a parent that ends in a separator).
std::string display_joined(std::string parent, std::initializer_list<std::string_view> names);

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void write_file(const std::filesystem::path& path, std::string_view text);

// The bytes of a text, for the APIs that take bytes.
inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs a shell command line; returns its exit status and fills `output` with its standard output.
// -1 on Windows, which has no POSIX shell.
int run_command(const std::string& command_line, std::string* output = nullptr);

// True when the named program is on PATH (never on Windows).
bool have_program(const std::string& name);

// Sets an environment variable (none: removes it) while the object lives, then puts the old
// value back.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    // A null `value` removes the variable.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};
void set_env(const std::string& name, const std::optional<std::string>& value);

// Points the system's temporary folder (TMPDIR on Linux, TMP and TEMP on Windows) at `folder`
// while the object lives.
class TempFolderOverride {
  public:
    explicit TempFolderOverride(const std::string& folder);

  private:
#ifdef _WIN32
    ScopedEnv tmp_, temp_;
#else
    ScopedEnv tmpdir_;
#endif
};

// Windows error codes (winerror.h) that the tests expect where Linux gives an errno.
namespace win {
inline constexpr unsigned long file_not_found = 2;
inline constexpr unsigned long path_not_found = 3;
inline constexpr unsigned long access_denied = 5;
inline constexpr unsigned long sharing_violation = 32;
inline constexpr unsigned long file_exists = 80;
inline constexpr unsigned long disk_full = 112;
inline constexpr unsigned long invalid_name = 123;
inline constexpr unsigned long already_exists = 183;
} // namespace win

// The system error text of the error that each system gives for one cause: the POSIX errno on
// Linux, the Windows error code on Windows.
std::string os_error_text(int posix_code, unsigned long windows_code);
std::error_code os_error(int posix_code, unsigned long windows_code);

// The path's text in UTF-8 (what a command gets from the page for this file).
std::string utf8(const std::filesystem::path& path);

// True under ./test.sh (BRUMO_REQUIRE_TOOLS=1), which has installed every outside program the
// tests call: a missing one is then a missing install step, not a reason to skip.
// Never on Windows, where the outside programs (Linux tools) are not to be had.
bool tools_required();

} // namespace brumo::test

// Skips the test when a tool it needs is missing, or fails it when tools_required().
#define BRUMO_SKIP_UNLESS(available, why)                                                          \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::brumo::test::tools_required()) {                                                 \
                FAIL() << why << " (tools/install-deps.sh test installs it)";                      \
            }                                                                                      \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)

// The same for one program on PATH.
#define BRUMO_REQUIRE_PROGRAM(program)                                                             \
    BRUMO_SKIP_UNLESS(::brumo::test::have_program(program), program << " is not installed")
