// Exceptions the program catches, seen from outside: the probe runs a scenario in a child
// process and prints what reached the reporter's events.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

using zltest::ChildRun;

ChildRun runProbe(const char* scenario) {
  // A console program for the reporter.
  return zltest::runChild({.arguments = {CAUGHT_EXCEPTIONS_PROBE},
                           .setEnvironment = {{"ZL_CAUGHT_SCENARIO", scenario}},
                           .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"}});
}

void expectScenarios(
    std::initializer_list<std::pair<const char*, const char*>> scenariosAndOutputs) {
  for (const auto& [scenario, output] : scenariosAndOutputs) {
    SCOPED_TRACE(scenario);
    const ChildRun run = runProbe(scenario);
    EXPECT_TRUE(zltest::exitedWith(run, 0));
    EXPECT_EQ(run.output, output);
  }
}

// While the program starts up (static initialisation) or shuts down (after `main`
// returned or `exit` was called), one catching frame is not enough: the exception is
// reported at its raise. Inside `main` it is not.
TEST(CaughtExceptions, OneCatchingFrameIsReportedWhileStartingUpOrShuttingDown) {
  expectScenarios({
      {"startup-one-frame", "reported while starting up (1 in flight)\n"},
      {"startup-two-frames", ""},
      {"main-one-frame", ""},
      {"shutdown-one-frame", "reported while shutting down (1 in flight)\n"},
      {"shutdown-two-frames", ""},
      {"exit-handler-one-frame", "reported in an exit handler (1 in flight)\n"},
  });
}

// With ReportHandledExceptions on, the end of a catch block reports its exception as
// handled, once per raise; a rethrow is reported where it is finally caught.
TEST(CaughtExceptions, HandledExceptionsAreReportedWhenTheirCatchEnds) {
  expectScenarios({
      {"handled-option-off", ""},
      {"handled",
       "reported handled handled by the program (0 in flight)\n"
       "reported handled handled again (0 in flight)\n"},
      // The stack of the raise, from the raising frame to the top of the stack, also when
      // the verdict of the raise is cached.
      {"handled-from-one-place",
       "reported handled from one place (0 in flight)\n"
       "stack names the raise 1 and main 1\n"
       "reported handled from one place (0 in flight)\n"
       "stack names the raise 1 and main 1\n"},
      {"handled-rethrown", "reported handled rethrown once (0 in flight)\n"},
      {"handled-abort", ""},
  });
}

}  // namespace
