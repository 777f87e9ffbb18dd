// Running a probe program through the shell and keeping what it printed, for the tests
// that watch the reporter from outside the process.
#ifndef TESTS_SUPPORT_PROBE_RUN_H_
#define TESTS_SUPPORT_PROBE_RUN_H_

#include <string>

namespace zltest {

struct ProbeRun {
  std::string output;  // what the command wrote to its standard output
  int status = 0;      // as pclose gives it
};

// Runs `command` with /bin/sh and waits for it. A command that cannot be started adds a
// test failure and gives an empty run.
ProbeRun runShellCommand(const std::string& command);

}  // namespace zltest

#endif  // TESTS_SUPPORT_PROBE_RUN_H_
