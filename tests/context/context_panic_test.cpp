// The test-switch build of the context: a forced parse failure panics with the unwrap text.
#include "lib/context.hpp"
#include "lib/panic.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace brumo {
namespace {

// Carries the text out of the hook, which gets nothing but the panic info, to the checks that run
// once the panic has unwound.
std::string g_reported;

void record(const PanicInfo& info) {
    g_reported = panic_description(info);
}

TEST(ContextPanic, AFailedParseInsideGenerateContextPanicsWithTheUnwrapText) {
    ::setenv("BRUMO_TEST_PANIC_IN_CONTEXT", "1", 1);
    const PanicHook previous = set_panic_hook(&record);
    bool unwound = false;
    try {
        (void)generate_context(assets::embedded_asset_table());
    } catch (const PanicUnwind&) {
        unwound = true;
    }
    // Restored ahead of the checks, so a failing ASSERT cannot return from the test with the hook
    // still installed.
    set_panic_hook(previous);
    ::unsetenv("BRUMO_TEST_PANIC_IN_CONTEXT");
    EXPECT_TRUE(unwound);
    EXPECT_EQ(g_reported.rfind("panicked at ", 0), 0u) << g_reported;
    EXPECT_NE(g_reported.find("context.cpp:"), std::string::npos) << g_reported;
    const std::string tail = ":\ncalled `Result::unwrap()` on an `Err` value";
    // Without this the subtraction below would wrap around for a text shorter than tail, and
    // substr would throw.
    ASSERT_GE(g_reported.size(), tail.size());
    EXPECT_EQ(g_reported.substr(g_reported.size() - tail.size()), tail) << g_reported;
}

TEST(ContextPanic, WithoutTheSwitchTheContextBuilds) {
    ::unsetenv("BRUMO_TEST_PANIC_IN_CONTEXT");
    EXPECT_EQ(generate_context(assets::embedded_asset_table()).package.version,
              (SemVer{0, 1, 0, {}, {}}));
}

} // namespace
} // namespace brumo
