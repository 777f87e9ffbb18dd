// Leak detection seen from outside: the probe runs a scenario in a child process, and the
// report text it prints as a console program shows what the reporter found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class LeakDetection : public ::testing::Test {
 protected:
  zltest::ChildRun runProbe(const char* probe, const std::string& scenario) const {
    return zltest::runChild({.arguments = {probe, scenario},
                             .folder = folder_.path().string(),
                             .setEnvironment = {{"ZL_PROBE_LOG_DIR", folder_.path().string()}},
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"}});
  }

  zltest::ScopedTempFolder folder_{"zl_watch_leaks"};
};

TEST_F(LeakDetection, LeaksAreReportedGroupedWithClassNamesAndAllocationStacks) {
  const zltest::ChildRun run = runProbe(LEAK_PROBE, "leaks");
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_THAT(run.output, HasSubstr("wrapped\n"));
  EXPECT_THAT(run.output, HasSubstr("leaks done\n"));
  EXPECT_THAT(run.output, HasSubstr("EMemoryLeak"));
  // The plain block, with the function that allocated it.
  EXPECT_THAT(run.output, HasSubstr("+Memory Leak: Type=Data; Total size=100; Count=1"));
  EXPECT_THAT(run.output, HasSubstr("leakPlainBlock"));
  // Ten objects of one class made at one place: one leak with their count and total size.
  EXPECT_THAT(run.output, HasSubstr("+Memory Leak: Type=(anonymous namespace)::LeakedGauge; "
                                    "Total size=160; Count=10"));
  EXPECT_THAT(run.output, HasSubstr("leakGauges"));
  // The holder with the buffer its constructor allocated merged into it.
  EXPECT_THAT(run.output, HasSubstr("+Memory Leak: Type=(anonymous namespace)::LeakedHolder; "
                                    "Total size=216; Count=1"));
  EXPECT_THAT(run.output, Not(HasSubstr("Total size=200;")));
  // Nothing of the runtime's or the reporter's own long-lived blocks, nor the blocks that a
  // static destructor and an atexit handler free.
  EXPECT_THAT(run.output, HasSubstr("Memory Leak: Total size=476 - Count=12"));
  EXPECT_THAT(run.output, Not(HasSubstr("Total size=300;")));
  EXPECT_THAT(run.output, Not(HasSubstr("Total size=500;")));
}

TEST_F(LeakDetection, OverrunAndDoubleFreeAreReportedWhileTheProgramRuns) {
  const struct {
    const char* scenario;
    const char* exception;
    const char* message;
    const char* function;
  } cases[] = {
      {"overrun", "EMemoryOverrun", "Memory Overrun leak.", "overrunBlock"},
      {"double-free", "EMultiFree", "Multi Free memory leak.", "freeTwice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    const zltest::ChildRun run = runProbe(LEAK_PROBE, c.scenario);
    ASSERT_TRUE(zltest::exitedWith(run, 0));
    EXPECT_THAT(run.output, HasSubstr(c.exception));
    EXPECT_THAT(run.output, HasSubstr(c.message));
    EXPECT_THAT(run.output, HasSubstr(c.function));
    // Reported as the free found it, before the program went on.
    EXPECT_LT(run.output.find(c.exception), run.output.find(std::string(c.scenario) + " done"));
    EXPECT_THAT(run.output, Not(HasSubstr("EMemoryLeak")));
  }
}

TEST_F(LeakDetection, ChildrenForkedWhileAnotherThreadAllocatesCanAllocate) {
  const zltest::ChildRun run = runProbe(LEAK_PROBE, "fork");
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(run.output, "wrapped\nfork done\n");
}

TEST_F(LeakDetection, WithDetectionOffNothingIsWrappedNorReported) {
  // A double free is left out: without the wrapper the C library's own check ends the program.
  for (const char* scenario : {"leaks", "overrun"}) {
    SCOPED_TRACE(scenario);
    const zltest::ChildRun run = runProbe(LEAK_PROBE_OFF, scenario);
    ASSERT_TRUE(zltest::exitedWith(run, 0));
    EXPECT_EQ(run.output, "not wrapped\n" + std::string(scenario) + " done\n");
  }
}

}  // namespace
