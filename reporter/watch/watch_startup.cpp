// Leak and freeze detection's start-up, after the reporter's own and before the program's
// static initialisation, and their end as the process exits.
//
// The order at exit: exit handlers run in the reverse order of their registration. The
// leak report's handler is registered here, before any static object of the program is
// built and before the freeze watcher's stop, but after the reporter's finalisation; so it
// runs after the program's static destructors and atexit handlers, after the handlers of
// the libraries' statics built since, and after the watcher has stopped, while the
// reporter is still active to handle the report.
#include <cstdio>
#include <cstdlib>

#include "reporter/capture/process_phases.h"
#include "reporter/config/current_options.h"
#include "reporter/config/own_module.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "reporter/pipeline/handling_state.h"
#include "reporter/pipeline/stale_stack_clearing.h"
#include "reporter/watch/freeze_thread.h"
#include "reporter/watch/leak_report.h"
#include "reporter/watch/leak_switches.h"
#include "reporter/watch/memory_wrapper_linux.h"

namespace zentralog {

namespace {

LeakSwitches g_leakSwitches;

void reportLeaksAtExit() {
  runLeakReport(g_leakSwitches);
}

void stopFreezeWatcher() {
  switchFreezeWatcher(false);
}

void startLeakDetection() {
  const std::string program = currentModuleFileName();
  g_leakSwitches = readLeakSwitches(program, program);
  if (!g_leakSwitches.detection) {
    return;
  }
  buildHandlingState();
  setMemoryChecksReported(g_leakSwitches.checks);
  std::atexit(&reportLeaksAtExit);
  if (!installMemoryWrapper()) {
    std::fprintf(stderr, "Error: Error in ZLeaks Initialization.\n");
  }
}

void startWatch() {
  TZentraModuleOptionsEx* options = registeredMainModuleOptions();
  if (options == nullptr) {
    return;
  }
  try {
    startLeakDetection();
  } catch (...) {
    std::fprintf(stderr, "Error: Error in ZLeaks Initialization.\n");
  }
  setFreezeWatcherSwitch(&switchFreezeWatcher);
  // Stopped as the shutdown begins, before the reporter waits for a running handling: a
  // freeze report under way ends first, and no new one starts while the process ends.
  addFinalisationListener(&stopFreezeWatcher);
  std::atexit(&stopFreezeWatcher);
  if (options->HandlingEnabled() && options->FreezeDetection()) {
    switchFreezeWatcher(true);
  }
}

}  // namespace

}  // namespace zentralog

// Runs after the reporter's start-up (priority 101) and before the program's own static
// initialisation.
__attribute__((constructor(102))) static void startZentraLogWatch() {
  zentralog::startWatch();
  zentralog::clearStackBelow();
}
