// The memory-manager wrapper's cost on a malloc/free pair of 64 bytes, in items (pairs) per
// second of processor time (the peer reports its own). Goals: with leak detection off (nothing
// installed) at most 1.02 times the time of the C library's own pair (BM_MallocFree_Glibc);
// tracked, at most 3 times the C library's pair and no more than the same pair in a program built
// with -fsanitize=leak (BM_MallocFree_LeakSanitizer, run as a child process in the same run).
//
// The benchmarks run in the order they are registered: the one with detection off runs
// before the wrapper is installed, which cannot be undone within the process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "reporter/watch/memory_wrapper_linux.h"
#include "reporter/watch/saved_memory_manager.h"
#include "reporter/watch/tracked_allocations.h"

namespace {

constexpr std::size_t kBlockSize = 64;
constexpr long kPeerPairs = 2'000'000;

void* opaque(void* pointer) {
  asm volatile("" : "+r"(pointer) : : "memory");
  return pointer;
}

void BM_MallocFree_Glibc(benchmark::State& state) {
  for (auto _ : state) {
    __libc_free(opaque(__libc_malloc(kBlockSize)));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MallocFree_DetectionOff(benchmark::State& state) {
  for (auto _ : state) {
    std::free(opaque(std::malloc(kBlockSize)));
  }
  state.SetItemsProcessed(state.iterations());
  void* block = std::malloc(kBlockSize);
  if (zentralog::isTrackedBlock(block)) {
    state.SkipWithError("the wrapper is installed already");
  }
  std::free(block);
}

void BM_MallocFree_Tracked(benchmark::State& state) {
  static const bool installed = zentralog::installMemoryWrapper();
  if (!installed) {
    state.SkipWithError("the memory-manager wrapper could not be installed");
    return;
  }
  for (auto _ : state) {
    std::free(opaque(std::malloc(kBlockSize)));
  }
  state.SetItemsProcessed(state.iterations());
  void* block = std::malloc(kBlockSize);
  if (!zentralog::isTrackedBlock(block)) {
    state.SkipWithError("the pair was not tracked");
  }
  std::free(block);
}

void BM_MallocFree_LeakSanitizer(benchmark::State& state) {
  const std::string command = std::string(LEAK_SANITIZER_PEER) + " " + std::to_string(kPeerPairs);
  for (auto _ : state) {
    FILE* peer = popen(command.c_str(), "r");
    long long nanoseconds = -1;
    if (peer == nullptr || std::fscanf(peer, "%lld", &nanoseconds) != 1 || pclose(peer) != 0 ||
        nanoseconds <= 0) {
      state.SkipWithError("the LeakSanitizer peer did not run");
      return;
    }
    state.SetIterationTime(static_cast<double>(nanoseconds) / 1e9);
  }
  state.SetItemsProcessed(state.iterations() * kPeerPairs);
}

}  // namespace

BENCHMARK(BM_MallocFree_Glibc);
BENCHMARK(BM_MallocFree_DetectionOff);
BENCHMARK(BM_MallocFree_Tracked);
BENCHMARK(BM_MallocFree_LeakSanitizer)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
