// The page build wiring of cmake/Page.cmake, on a small project of its own with a stand-in npm
// that records its calls: npm runs when a page input changes and never when nothing did.
#include "support/temp_dir.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace brumo::test {
namespace {

namespace fs = std::filesystem;

// Stands in for npm: logs its arguments; "ci" installs an empty tree, "run build -- --outDir D"
// writes a shell into D.
constexpr std::string_view kFakeNpm = R"(#!/bin/sh
echo "$*" >> "$(dirname "$0")/npm.log"
case "$1" in
ci) mkdir -p node_modules && echo '{}' > node_modules/.package-lock.json ;;
run) mkdir -p "$5" && echo '<!doctype html>' > "$5/index.html" ;;
esac
)";

// Sets up a small page project and configures it with CMake; the tests then change a file, build
// again and compare the npm calls. GoogleTest creates a new fixture object for each test, so each
// has its own folder, build tree and log.
class PageBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        ui_ = dir_ / "project" / "ui";
        fs::create_directories(ui_ / "src" / "lib");
        fs::create_directories(ui_ / "public");
        // The project enables no language (NONE), so configuring it needs no compiler. Its one
        // target depends on the page's stamp file, which makes a plain build bring the page up to
        // date.
        write_file(dir_ / "project" / "CMakeLists.txt",
                   "cmake_minimum_required(VERSION 3.25)\nproject(page_wiring NONE)\n"
                   "set(BRUMO_WITH_UI ON)\ninclude(\"" BRUMO_SOURCE_DIR "/cmake/Page.cmake\")\n"
                   "brumo_page_folder(page_dir page_stamp)\n"
                   "add_custom_target(page ALL DEPENDS ${page_stamp})\n");
        write_file(ui_ / "package.json", "{}\n");
        write_file(ui_ / "package-lock.json", "{}\n");
        write_file(ui_ / "index.html", "<!doctype html>\n");
        // The import gives the Vite config a neighbour that it depends on, which a test touches
        // later.
        write_file(ui_ / "vite.config.ts", "import { masks } from \"./masks.ts\";\n");
        write_file(ui_ / "masks.ts", "export const masks = 1;\n");
        write_file(ui_ / "playwright.config.ts", "export default {};\n");
        write_file(ui_ / "tsconfig.json", "{}\n");
        write_file(ui_ / "src" / "main.tsx", "export {};\n");
        write_file(ui_ / "src" / "lib" / "search.ts", "export {};\n");
        write_file(ui_ / "src" / "lib" / "search.test.ts", "export {};\n");
        write_file(ui_ / "public" / "flame.svg", "<svg/>\n");
        write_file(npm(), kFakeNpm);
        fs::permissions(npm(), fs::perms::owner_all);
        std::string out;
        // Error output is merged into the captured text so that a failure shows CMake's whole
        // message. When this assertion fails, GoogleTest does not run the test body.
        ASSERT_EQ(run_command("'" BRUMO_CMAKE_COMMAND "' -S '" + (dir_ / "project").string() +
                                  "' -B '" + build().string() +
                                  "' -G '" BRUMO_CMAKE_GENERATOR
                                  "' -DCMAKE_MAKE_PROGRAM='" BRUMO_MAKE_PROGRAM "' -DBRUMO_NPM='" +
                                  npm().string() + "' 2>&1",
                              &out),
                  0)
            << out;
    }

    // The script writes its log beside itself, so npm.log lands in the same folder, outside the
    // page sources.
    fs::path npm() const { return dir_ / "npm"; }
    fs::path build() const { return dir_ / "build"; }

    // Builds and returns the npm calls the build made.
    std::vector<std::string> build_calls() {
        // The log only grows, so the calls of this build are those past the old count: with two
        // lines before and three after, only the third is returned.
        const std::size_t before = calls().size();
        std::string out;
        EXPECT_EQ(
            run_command("'" BRUMO_CMAKE_COMMAND "' --build '" + build().string() + "' 2>&1", &out),
            0)
            << out;
        std::vector<std::string> all = calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        // Before the first npm call there is no log, which counts as no calls.
        if (!fs::exists(dir_ / "npm.log")) {
            return out;
        }
        const auto bytes = read_file(dir_ / "npm.log");
        std::string line;
        for (char c : bytes) {
            if (c != '\n') {
                line += c;
                continue;
            }
            // Keeps only the first word, since the rest of a build call holds a path that differs
            // from run to run. "ci" stays as it is.
            const std::string verb = line.substr(0, line.find(' '));
            out.push_back(verb == "run" ? "build" : verb); // "run build -- --outDir ..."
            line.clear();
        }
        return out;
    }

    // The file system stamps files from a clock coarser than the one read here; the pause
    // keeps the build's stamps that follow from looking older than the touched input.
    static void touch(const fs::path& path) {
        fs::last_write_time(path, fs::file_time_type::clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    TempDir dir_;
    fs::path ui_;
};

using Calls = std::vector<std::string>;

TEST_F(PageBuild, InstallsAndBuildsOnceFromACleanCloneThenRestsUntilAnInputChanges) {
    // The order matters as well: the install has to come before the build that uses it.
    EXPECT_EQ(build_calls(), (Calls{"ci", "build"})) << "no node_modules: npm ci, then the build";
    EXPECT_TRUE(fs::exists(build() / "dist" / "index.html"));
    EXPECT_EQ(build_calls(), Calls{}) << "nothing changed";

    // From here on one input changes at a time. Each is expected to cause a single build and no
    // new install, because the lock file and the installed tree stay as they were.
    touch(ui_ / "src" / "main.tsx");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "a page source";
    touch(ui_ / "public" / "flame.svg");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "a public file";
    touch(ui_ / "index.html");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "the shell";
    touch(ui_ / "vite.config.ts");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "the Vite config";
    touch(ui_ / "masks.ts");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "a module beside the Vite config";
    // The test does not configure again, so the ordinary build has to notice a file that was
    // absent at configure time.
    write_file(ui_ / "src" / "lib" / "new.ts", "export {};\n");
    EXPECT_EQ(build_calls(), Calls{"build"}) << "a new page source";
    // The new file causes one build, not one every time.
    EXPECT_EQ(build_calls(), Calls{});
}

TEST_F(PageBuild, TestsAndBrowserTestConfigAreNoPageInput) {
    // Brings the page up to date first; without that, the empty call lists below would prove
    // nothing, so a failure ends the test.
    ASSERT_EQ(build_calls(), (Calls{"ci", "build"}));
    touch(ui_ / "src" / "lib" / "search.test.ts");
    EXPECT_EQ(build_calls(), Calls{}) << "a unit test";
    touch(ui_ / "playwright.config.ts");
    EXPECT_EQ(build_calls(), Calls{}) << "the browser tests' config";
}

TEST_F(PageBuild, ReinstallsWhenTheLockChangesOrTheInstalledTreeIsGone) {
    ASSERT_EQ(build_calls(), (Calls{"ci", "build"}));
    // Only the time stamp changes, not the content, and that is enough for a new install. The
    // build follows because it depends on the installed tree.
    touch(ui_ / "package-lock.json");
    EXPECT_EQ(build_calls(), (Calls{"ci", "build"})) << "a new lock";
    fs::remove_all(ui_ / "node_modules");
    touch(ui_ / "src" / "main.tsx");
    EXPECT_EQ(build_calls(), (Calls{"ci", "build"})) << "node_modules removed";
}

} // namespace
} // namespace brumo::test
