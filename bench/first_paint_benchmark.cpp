// From the capture of an exception to the first paint of the reporter's dialog, against a
// bare Qt program that is started and shows a message box, both run in the same run:
// what the user waits for the reporter's dialog over the plainest error box a Qt program
// can show. Both run offscreen, one of each in turn.
//
// Ratio:
//   BM_FirstPaint_ReporterDialog / BM_FirstPaint_BareMessageBox   goal: at most 1.3
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/interleaved_rounds.h"

extern char** environ;

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Runs `program` and gives its standard output; empty when it could not run or failed.
std::string runForOutput(const char* program) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  char* arguments[] = {const_cast<char*>(program), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t count; !failed && (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipeEnds[0]);
  int status = 0;
  if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return {};
  }
  return output;
}

void offscreen() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The reporter shows dialogs only in a program with a display.
  setenv("DISPLAY", ":0", 0);
  static const std::string logs = std::filesystem::temp_directory_path() / "zl_first_paint_bench";
  std::filesystem::create_directories(logs);
  setenv("ZL_BENCH_LOG_DIR", logs.c_str(), 1);
  setenv("XDG_CONFIG_HOME", logs.c_str(), 1);
}

constexpr int kPairs = 12;
constexpr std::size_t kMessageBox = 0;
constexpr std::size_t kReporterDialog = 1;

double messageBoxSeconds() {
  const long long start = monotonicNs();
  const std::string output = runForOutput(FIRST_PAINT_PEER);
  long long paint = 0;
  if (std::sscanf(output.c_str(), "paint %lld", &paint) != 1 || paint <= start) {
    return 0;
  }
  return static_cast<double>(paint - start) / 1e9;
}

double reporterDialogSeconds() {
  const std::string output = runForOutput(FIRST_PAINT_SUBJECT);
  long long capture = 0;
  long long paint = 0;
  if (std::sscanf(output.c_str(), "capture %lld paint %lld", &capture, &paint) != 2 ||
      paint <= capture) {
    return 0;
  }
  return static_cast<double>(paint - capture) / 1e9;
}

// Measured once, at the first benchmark.
const bench::TRounds& paintPairs() {
  static const bench::TRounds pairs = [] {
    offscreen();
    return bench::runInterleaved({&messageBoxSeconds, &reporterDialogSeconds}, kPairs);
  }();
  return pairs;
}

void BM_FirstPaint_BareMessageBox(benchmark::State& state) {
  bench::reportColumn(state, paintPairs(), kMessageBox, "the message box program did not paint");
}

void BM_FirstPaint_ReporterDialog(benchmark::State& state) {
  bench::reportColumn(state, paintPairs(), kReporterDialog, "the reporter's dialog did not paint",
                      &kMessageBox);
}

BENCHMARK(BM_FirstPaint_BareMessageBox)
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_ReporterDialog)
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
