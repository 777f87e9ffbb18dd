/*
 * Runs a command through popen, collects its whole standard output, and keeps the status from
 * pclose. That status is a wait status, to be read with WIFEXITED and its family.
 */
#include "tests/support/probe_run.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zltest {

ProbeRun runShellCommand(const std::string& command) {
  ProbeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot start the probe";
    return run;
  }
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, got);
  }
  run.status = pclose(pipe);
  return run;
}

}  // namespace zltest
