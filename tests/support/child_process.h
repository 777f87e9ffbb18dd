// Running a program in a child process without a shell, with a bounded wait, and keeping
// what it printed.
#ifndef TESTS_SUPPORT_CHILD_PROCESS_H_
#define TESTS_SUPPORT_CHILD_PROCESS_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zltest {

struct ChildCommand {
  std::vector<std::string> arguments{};  // the program first: a path, or a name looked up in PATH
  std::string folder{};                  // working folder; empty: the test's own
  std::vector<std::pair<std::string, std::string>> setEnvironment{};
  std::vector<std::string> unsetEnvironment{};
  bool mergeErrorOutput = false;  // standard error into the output as well
  // A child still running then is killed and the run fails the test.
  std::chrono::seconds deadline{120};
};

struct ChildRun {
  std::string output;     // what the child wrote to its standard output
  int status = 0;         // as waitpid gives it
  bool timedOut = false;  // killed at the deadline
};

// Starts the command with standard input from /dev/null, collects its output until every
// holder of the output pipe has closed it, and waits for the child. A command that cannot
// be started or that overruns its deadline adds a test failure.
ChildRun runChild(const ChildCommand& command);

// The run's output cut into lines (without their line feeds; an unfinished last line is
// dropped).
std::vector<std::string> outputLines(const ChildRun& run);

// Whether the run ended by itself with exit code `code`; the failure message shows the output.
::testing::AssertionResult exitedWith(const ChildRun& run, int code);
// Whether the run was ended by `signal`.
::testing::AssertionResult killedBy(const ChildRun& run, int signal);

// Reaps any child of this process, within `deadline`, for a process that becomes ours only
// as the reaper of an orphan (see PR_SET_CHILD_SUBREAPER). False when none ended in time.
bool waitForAnyChild(std::chrono::seconds deadline, int* status = nullptr);

}  // namespace zltest

#endif  // TESTS_SUPPORT_CHILD_PROCESS_H_
