// Freeze detection seen from outside: the probe blocks its GUI thread offscreen in a child
// process, and the report text it prints as a console program shows what the watcher saw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

using ::testing::HasSubstr;

class FreezeDetection : public ::testing::Test {
 protected:
  zltest::ChildRun runProbe(int blockedMs, const std::string& switches = {}) const {
    return zltest::runChild({.arguments = {FREEZE_PROBE, std::to_string(blockedMs), switches},
                             .folder = folder_.path().string(),
                             .setEnvironment = {{"ZL_PROBE_LOG_DIR", folder_.path().string()},
                                                {"QT_QPA_PLATFORM", "offscreen"}},
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"}});
  }

  zltest::ScopedTempFolder folder_{"zl_watch_freeze"};
};

TEST_F(FreezeDetection, AGuiThreadBlockedLongerThanTheLimitIsReportedOnceWithItsStack) {
  // Blocked for 2 s with a limit of 1 s: one period runs out while it stays blocked, and
  // counting starts again only after that report.
  const zltest::ChildRun run = runProbe(2000);
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  const std::size_t report = run.output.find("EFrozenApplication");
  ASSERT_NE(report, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("EFrozenApplication", report + 1), std::string::npos) << run.output;
  EXPECT_THAT(run.output, HasSubstr("The application seems to be frozen."));
  // The main thread's stack, read while it was stopped, holds the blocking function.
  EXPECT_THAT(run.output, HasSubstr("blockGuiThread"));
}

TEST_F(FreezeDetection, AGuiThreadBusyForLessThanTheLimitIsNotReported) {
  const zltest::ChildRun run = runProbe(400);
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(run.output, "unblocked\n");
}

TEST_F(FreezeDetection, WorkAfterTheEventLoopHasEndedIsNotAFreeze) {
  const zltest::ChildRun run = runProbe(0, "slow-exit");
  ASSERT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(run.output, "unblocked\n");
}

TEST_F(FreezeDetection, TheOptionsSetterStopsAndStartsTheWatcher) {
  const zltest::ChildRun off = runProbe(2000, "off");
  ASSERT_TRUE(zltest::exitedWith(off, 0));
  EXPECT_EQ(off.output, "unblocked\n");

  const zltest::ChildRun onAgain = runProbe(2000, "off-on");
  ASSERT_TRUE(zltest::exitedWith(onAgain, 0));
  EXPECT_THAT(onAgain.output, HasSubstr("EFrozenApplication"));
}

}  // namespace
