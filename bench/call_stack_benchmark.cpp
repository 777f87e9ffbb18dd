// The call stacks of 10 parked threads of this process, scanned and located with the
// reporter's stack scan, against `eu-stack -p PID` (elfutils, run as a child) printing the
// stacks of the same process, in the same run. eu-stack reads every module afresh each
// time; the scan is measured both with a cold modules list (described anew, as at the first
// report of a process) and with a warm one (a process that has reported before).
//
// Ratios and goals:
//   BM_CallStack_EuStack / BM_CallStack_ScanCold   >= 1
//   BM_CallStack_EuStack / BM_CallStack_Scan       >= 1
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_stack.h"
#include "reporter/callstack/call_stack_scan.h"
#include "reporter/debuginfo/zentra_modules_list.h"

extern char** environ;

namespace {

constexpr int kThreads = 10;
constexpr int kDepth = 16;

// Where a parked thread's stack is: from its innermost frame up to its top.
struct ParkedStack {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};

// Ten threads, each parked kDepth calls deep until the process ends.
class ParkedThreads {
 public:
  ParkedThreads() {
    for (int i = 0; i < kThreads; ++i) {
      threads_.emplace_back([this, i] { dive(i, kDepth); });
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return parked_ == kThreads; });
  }
  ~ParkedThreads() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  const std::array<ParkedStack, kThreads>& stacks() const { return stacks_; }

 private:
  __attribute__((noinline)) int dive(int index, int level) {
    if (level == 0) {
      park(index);
      return index;
    }
    const int result = dive(index, level - 1) + 1;
    benchmark::DoNotOptimize(result);
    return result;
  }

  __attribute__((noinline)) void park(int index) {
    std::unique_lock lock(mutex_);
    stacks_[static_cast<std::size_t>(index)] = {
        reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)),
        platform::currentThreadStack().top - sizeof(std::uintptr_t)};
    ++parked_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int parked_ = 0;
  bool released_ = false;
  std::array<ParkedStack, kThreads> stacks_{};
  std::vector<std::thread> threads_;
};

ParkedThreads& parkedThreads() {
  static ParkedThreads threads;
  return threads;
}

std::size_t scanAll(const ParkedThreads& threads, zentralog::TZentraModulesList& modules) {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < threads.stacks().size(); ++i) {
    zentralog::TStackScanParams params;
    params.stackLow = threads.stacks()[i].low;
    params.stackHigh = threads.stacks()[i].high;
    params.threadId = static_cast<std::uint32_t>(i + 1);
    const std::unique_ptr<zentralog::TZentraStackList> list =
        zentralog::BuildCallStack(modules, params);
    benchmark::DoNotOptimize(list.get());
    rows += list->size();
  }
  return rows;
}

// Rows of a parked thread that name the diving procedure.
bool namesDive(const ParkedThreads& threads) {
  zentralog::TStackScanParams params;
  params.stackLow = threads.stacks()[0].low;
  params.stackHigh = threads.stacks()[0].high;
  const std::unique_ptr<zentralog::TZentraStackList> list =
      zentralog::BuildCallStack(zentralog::processModules(), params);
  int dives = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    dives += (*list)[i].procedureName.find("dive") != std::string::npos ? 1 : 0;
  }
  return dives >= kDepth;
}

// Scans the ten stacks once per iteration, with the process's modules list (warm: built
// once before the timing) or with a list made anew in each iteration (cold).
void scanStacks(benchmark::State& state, bool cold) {
  const ParkedThreads& threads = parkedThreads();
  scanAll(threads, zentralog::processModules());
  std::size_t rows = 0;
  for (auto _ : state) {
    if (cold) {
      zentralog::TZentraModulesList modules;
      rows += scanAll(threads, modules);
    } else {
      rows += scanAll(threads, zentralog::processModules());
    }
  }
  if (!namesDive(threads)) {
    state.SkipWithError("the parked threads' frames were not found");
    return;
  }
  state.SetItemsProcessed(state.iterations() * kThreads);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_CallStack_ScanCold(benchmark::State& state) {
  scanStacks(state, /*cold=*/true);
}
BENCHMARK(BM_CallStack_ScanCold)->Unit(benchmark::kMillisecond);

void BM_CallStack_Scan(benchmark::State& state) {
  scanStacks(state, /*cold=*/false);
}
BENCHMARK(BM_CallStack_Scan)->Unit(benchmark::kMillisecond);

// Runs eu-stack on this process with its output going to `output`; its exit status, or -1
// when it could not be run. Status 1 is eu-stack's answer when the unwinding of some frame
// fails, with every stack still printed.
int runEuStack(const char* output) {
  char program[] = "eu-stack";
  char option[] = "-p";
  std::string pid = std::to_string(getpid());
  char* argv[] = {program, option, pid.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// eu-stack printed every parked thread, down to the diving procedure.
bool euStackNamesDive() {
  const std::string output = "/tmp/zl_call_stack_bench_" + std::to_string(getpid()) + ".txt";
  const int status = runEuStack(output.c_str());
  std::ifstream in(output);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(output.c_str());
  std::size_t dives = 0;
  for (std::size_t at = text.find("dive"); at != std::string::npos;
       at = text.find("dive", at + 1)) {
    ++dives;
  }
  return (status == 0 || status == 1) && dives >= kThreads * kDepth;
}

void BM_CallStack_EuStack(benchmark::State& state) {
  parkedThreads();
  // eu-stack attaches to its parent: allow it whatever the ptrace scope.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  int failures = 0;
  for (auto _ : state) {
    const int status = runEuStack("/dev/null");
    failures += status != 0 && status != 1 ? 1 : 0;
  }
  if (failures != 0 || !euStackNamesDive()) {
    state.SkipWithError("eu-stack failed");
    return;
  }
  state.SetItemsProcessed(state.iterations() * kThreads);
}
BENCHMARK(BM_CallStack_EuStack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
