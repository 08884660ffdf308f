#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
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
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void write_file(const std::filesystem::path& path, std::string_view text);

// The bytes of a text, for the APIs that take bytes.
inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs a shell command line; returns its exit status and fills `output` with its standard output.
int run_command(const std::string& command_line, std::string* output = nullptr);

// True when the named program is on PATH.
bool have_program(const std::string& name);

// True under ./test.sh (BRUMO_REQUIRE_TOOLS=1), which has installed every outside program the
// tests call: a missing one is then a missing install step, not a reason to skip.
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
