// The listeners of the shutdown's beginning: run once, the last added first.
#include "reporter/capture/process_phases.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

std::string g_calls;

void first() {
  g_calls += '1';
}
void second() {
  g_calls += '2';
}

// In a child, as the phase it sets stays for the rest of the process: exit code 0 when the
// listeners ran once, in reverse order, the table refused a listener beyond its size, and the
// phase became the finalisation.
[[noreturn]] void beginTwiceInChild() {
  bool added =
      zentralog::addFinalisationListener(&first) && zentralog::addFinalisationListener(&second);
  for (int i = 2; i < zentralog::kMaxFinalisationListeners; ++i) {
    added = added && zentralog::addFinalisationListener(&first);
  }
  const bool refused = !zentralog::addFinalisationListener(&second);
  g_calls.clear();
  zentralog::beginFinalisation();
  zentralog::beginFinalisation();
  const bool ranOnce = g_calls == "1121";
  _exit(added && refused && ranOnce && zentralog::isInitialisationOrFinalisation() ? 0 : 1);
}

TEST(ProcessPhasesDeathTest, FinalisationListenersRunOnceLastAddedFirst) {
  EXPECT_EXIT(beginTwiceInChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
