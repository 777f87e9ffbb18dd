/*
 * Runs a test's child program with posix_spawnp, collects its standard output through a pipe,
 * reaps it, and turns the result into gtest assertion results. runChild builds the argv and
 * environment arrays from its own string copies. One deadline covers both the read loop and the
 * reap loop. When the deadline passes, the child's whole process group is killed. describe and
 * describeStatus only format failure messages.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace zltest {

namespace {

using Clock = std::chrono::steady_clock;

// Joins the arguments with single spaces; for example {"ls", "-l"} gives "ls -l".
std::string describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

// timedOut is checked first because a killed child's status shows SIGKILL, and the message should
// name the deadline instead.
std::string describeStatus(const ChildRun& run) {
  if (run.timedOut) {
    return "killed at its deadline";
  }
  if (WIFEXITED(run.status)) {
    return "exited with " + std::to_string(WEXITSTATUS(run.status));
  }
  if (WIFSIGNALED(run.status)) {
    return "was killed by signal " + std::to_string(WTERMSIG(run.status));
  }
  return "ended with status " + std::to_string(run.status);
}

// The parent's environment with the command's changes, as "NAME=value" strings.
std::vector<std::string> childEnvironment(const ChildCommand& command) {
  std::vector<std::string> entries;
  // The name is the text before the first '='; an entry without '=' is taken whole, since find
  // gives npos.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    const auto named = [&name](const auto& other) { return other == name; };
    const bool unset =
        std::any_of(command.unsetEnvironment.begin(), command.unsetEnvironment.end(), named);
    const bool replaced = std::any_of(command.setEnvironment.begin(), command.setEnvironment.end(),
                                      [&name](const auto& pair) { return pair.first == name; });
    // A replaced variable is left out here and appended below, so the child sees the command's
    // value and not the parent's.
    if (!unset && !replaced) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : command.setEnvironment) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The pointers alias the strings' buffers, so `strings` must outlive the result and must not
// change size; the nullptr ends the array as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& text : strings) {
    result.push_back(text.data());
  }
  result.push_back(nullptr);
  return result;
}

// The result is clamped at 0 because a negative poll timeout would wait forever.
int millisecondsUntil(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

ChildRun runChild(const ChildCommand& command) {
  ChildRun run;
  if (command.arguments.empty()) {
    ADD_FAILURE() << "no program to run";
    return run;
  }
  // Copies are needed because pointers() takes non-const strings to get writable char* for
  // posix_spawnp.
  std::vector<std::string> arguments = command.arguments;
  std::vector<std::string> environment = childEnvironment(command);
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);

  int pipe[2];
  // O_CLOEXEC keeps both ends out of the child; the dup2 copies made below do not inherit the
  // flag, so only stdout (and stderr) stay open there.
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With standard input from /dev/null, a child that reads input sees end of file instead of
  // waiting until the deadline.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  if (command.mergeErrorOutput) {
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  }
  if (!command.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  }
  // The child leads a process group of its own, so that a deadline ends what it started too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // A process group of 0 makes the child's pid the group id, which is why the kills below use
  // -child.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or read would never see end of file and every run would
  // last until the deadline.
  close(pipe[1]);
  if (spawned != 0) {
    close(pipe[0]);
    ADD_FAILURE() << "cannot start " << describe(command.arguments) << ": "
                  << std::strerror(spawned);
    return run;
  }

  const Clock::time_point end = Clock::now() + command.deadline;
  char buffer[65536];
  for (;;) {
    pollfd readable{pipe[0], POLLIN, 0};
    const int ready = poll(&readable, 1, millisecondsUntil(end));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    // ready == 0 means the deadline passed; any other poll error is also treated as a timeout.
    if (ready <= 0) {
      run.timedOut = true;
      break;
    }
    const ssize_t got = read(pipe[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // A read of 0 means every holder of the write end, including the child's own children, has
    // closed it.
    if (got <= 0) {
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe[0]);
  pid_t reaped = 0;
  // The pipe can close before the child exits, so waitpid is polled every 5 ms against the same
  // end time; this is skipped when reading already timed out.
  while (!run.timedOut && (reaped = waitpid(child, &run.status, WNOHANG)) == 0) {
    if (Clock::now() >= end) {
      run.timedOut = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // If waitpid fails, the run is marked timed out so that exitedWith and killedBy report failure,
  // not a zeroed status.
  if (reaped < 0) {
    const int error = errno;
    kill(-child, SIGKILL);
    run.timedOut = true;
    ADD_FAILURE() << "cannot wait for " << describe(command.arguments) << ": "
                  << std::strerror(error);
    return run;
  }
  if (run.timedOut) {
    // Kills the whole group, then waits without WNOHANG so that no zombie is left.
    kill(-child, SIGKILL);
    waitpid(child, &run.status, 0);
    ADD_FAILURE() << describe(command.arguments) << " did not finish within "
                  << command.deadline.count() << " s; output so far:\n"
                  << run.output;
  }
  return run;
}

// For example, "a\nb\nc" gives {"a", "b"}, "\n" gives {""}, and empty output gives no lines.
std::vector<std::string> outputLines(const ChildRun& run) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(run.output.substr(start, end - start));
  }
  return lines;
}

::testing::AssertionResult exitedWith(const ChildRun& run, int code) {
  // A timed-out run never matches, even though its status came from a real waitpid.
  if (!run.timedOut && WIFEXITED(run.status) && WEXITSTATUS(run.status) == code) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected exit code " << code << ", the child " << describeStatus(run) << "; output:\n"
         << run.output;
}

::testing::AssertionResult killedBy(const ChildRun& run, int signal) {
  if (!run.timedOut && WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected signal " << signal << ", the child " << describeStatus(run) << "; output:\n"
         << run.output;
}

bool waitForAnyChild(std::chrono::seconds deadline, int* status) {
  const Clock::time_point end = Clock::now() + deadline;
  int ignored = 0;
  // Reaps at most one child per call. waitpid returns 0 while children still run and -1 when there
  // are none, and both keep the loop polling until the deadline.
  while (waitpid(-1, status != nullptr ? status : &ignored, WNOHANG) <= 0) {
    if (Clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zltest
