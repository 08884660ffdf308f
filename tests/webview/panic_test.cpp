// Panics: the hook's text, the unwinding, and exceptions that leave a thread.
#include "lib/panic.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace brumo {
namespace {

TEST(Panic, DescriptionHasTheLocationAndTheMessageOnItsOwnLine) {
    EXPECT_EQ(panic_description({"src/lib/run.cpp", 12, 5, "boom"}),
              "panicked at src/lib/run.cpp:12:5:\nboom");
    EXPECT_EQ(panic_description({"src/lib/run.cpp", 12, 5, std::nullopt}),
              "panicked at src/lib/run.cpp:12:5");
    // An empty message differs from none: the colon and line break stay, while std::nullopt drops
    // both.
    EXPECT_EQ(panic_description({"a.cpp", 1, 1, ""}), "panicked at a.cpp:1:1:\n");
}

// The hook is a free function with nowhere to keep its results, so they collect here and SetUp
// empties them before each test.
std::vector<std::string> seen;

void record(const PanicInfo& info) {
    seen.push_back(panic_description(info));
}

class PanicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seen.clear();
        previous_ = set_panic_hook(&record);
    }
    void TearDown() override { set_panic_hook(previous_); }
    PanicHook previous_ = nullptr;
};

TEST_F(PanicTest, ReportsWhereItWasRaisedThenUnwinds) {
    // Taken once and passed on, so the expected line and column are those of this call and not of
    // the panic below.
    auto where = std::source_location::current();
    bool unwound = false;
    try {
        panic("the message", where);
    } catch (const PanicUnwind&) {
        unwound = true;
    }
    EXPECT_TRUE(unwound);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "panicked at " + std::string(where.file_name()) + ":" +
                           std::to_string(where.line()) + ":" + std::to_string(where.column()) +
                           ":\nthe message");
}

// The inner handler would catch anything derived from std::exception. The panic has to pass it and
// reach the outer one, which names PanicUnwind itself.
TEST_F(PanicTest, IsNoStandardExceptionSoGenericHandlersLetItPass) {
    bool swallowed = false, reached_edge = false;
    try {
        try {
            panic_without_message();
        } catch (const std::exception&) {
            swallowed = true;
        }
    } catch (const PanicUnwind&) {
        reached_edge = true;
    }
    EXPECT_FALSE(swallowed);
    EXPECT_TRUE(reached_edge);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].find(":\n"), std::string::npos) << "no message, nothing after the column";
}

TEST_F(PanicTest, EscapedExceptionsAreReportedOnceAndPanicsNotAgain) {
    report_escaped_exception(std::make_exception_ptr(std::runtime_error("disk on fire")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find(":\nuncaught exception: disk on fire"), std::string::npos) << seen[0];
    // The hook already ran when such a panic was raised, so a second report would double it. The
    // count therefore stays at one.
    report_escaped_exception(std::make_exception_ptr(PanicUnwind{}));
    EXPECT_EQ(seen.size(), 1u);
}

// EXPECT_EXIT runs the block in a child process, so neither the handler nor the exit touches the
// other tests. An exception that leaves a thread calls std::terminate, which by default aborts
// with a signal; exit code 101 shows that the installed handler ran instead.
TEST(PanicDeathTest, AnExceptionLeavingAThreadGoesThroughTheHookAndExits101) {
    EXPECT_EXIT(
        {
            install_terminate_handler();
            std::thread([] { throw std::runtime_error("lost in a thread"); }).join();
        },
        ::testing::ExitedWithCode(101),
        "thread panicked at .*:\nuncaught exception: lost in a thread");
}

} // namespace
} // namespace brumo
