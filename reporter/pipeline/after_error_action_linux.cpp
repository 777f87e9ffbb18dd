/*
 * Records a requested after-error action in the options in force and sets a process-wide pending
 * flag, which it later acts on. When a restart is pending, a forked child re-executes the running
 * program's own binary. After that, or after a terminate, the calling process leaves with exit
 * code 1.
 */
#include "reporter/pipeline/after_error_action.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/process_environment.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/pipeline/reporter_startup_facts.h"

namespace zentralog {

namespace {

std::atomic<bool> g_pending{false};

// Starts the program again in the start-up folder. The child only calls functions that
// are safe after fork in a threaded process.
void restartProgram() {
  const ReporterStartupFacts& facts = startupFacts();
  std::vector<char*> argv;
  for (const std::string& argument : facts.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  // With no recorded arguments the child still gets an argv[0].
  if (argv.empty()) {
    argv.push_back(const_cast<char*>("/proc/self/exe"));
  }
  argv.push_back(nullptr);
  const char* folder = facts.startupFolder.c_str();
  // argv and the environment are built before fork. The child then only changes its session and
  // folder and replaces its image.
  std::vector<char*> environment = platform::childEnvironment();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (*folder != '\0' && chdir(folder) != 0) {
      _exit(127);
    }
    execve("/proc/self/exe", argv.data(), environment.data());
    _exit(127);
  }
}

}  // namespace

void RequestAfterErrorAction(TAfterErrorAction action, TZentraModuleOptions& optionsInForce) {
  if (!isCaptureActive()) {
    return;
  }
  optionsInForce.SetAfterErrorAction(action);
  g_pending.store(true);
}

bool isAfterErrorActionPending() {
  return g_pending.load();
}

void carryOutAfterErrorAction(const TZentraModuleOptions& optionsInForce) {
  if (!g_pending.load() || optionsInForce.AfterErrorAction() == eaNone) {
    return;
  }
  // Buffered stdio output is written out here, since _exit does not flush it.
  std::fflush(nullptr);
  if (optionsInForce.AfterErrorAction() == eaRestart) {
    restartProgram();
  }
  _exit(1);
}

}  // namespace zentralog
