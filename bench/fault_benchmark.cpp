// A fault turned into an exception and caught, five frames deep, against a plain throw and
// catch at the same depth with the reporter inactive, in the same run: what a fault costs a
// program that carries the reporter over a throw in one that does not.
//
// Ratio:
//   BM_FaultToException / BM_PlainThrow   reported (a fault costs a signal and its return)
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench/raise_and_catch.h"
#include "reporter/capture/external_exceptions.h"
#include "reporter/capture/fault_mapping_linux.h"

namespace {

constexpr int kDepth = 5;

[[gnu::noinline]] void throwPlain() {
  throw std::runtime_error("bench");
}

[[gnu::noinline]] void writeThroughNull() {
  *static_cast<volatile int*>(nullptr) = 1;
}

// Recurses `depth` frames, then calls `raise`. The calls go through a pointer so that the
// compiler keeps one frame per level instead of turning the recursion into a loop.
int diveThenRaise(int depth, void (*raise)());
int (*volatile g_diveThenRaise)(int, void (*)()) = diveThenRaise;
[[gnu::noinline]] int diveThenRaise(int depth, void (*raise)()) {
  if (depth == 0) {
    raise();
    return 0;
  }
  return g_diveThenRaise(depth - 1, raise) + 1;
}

void BM_PlainThrow(benchmark::State& state) {
  zlbench::raiseAndCatch<std::runtime_error>(
      state, /*captureActive=*/false, [] { return g_diveThenRaise(kDepth, throwPlain); }, [] {});
}
BENCHMARK(BM_PlainThrow);

// Capture must be on: while it is off a fault goes to the action installed before.
void BM_FaultToException(benchmark::State& state) {
  if (!zentralog::installFaultMapping()) {
    state.SkipWithError("fault mapping could not be installed");
    return;
  }
  zlbench::raiseAndCatch<zentralog::EAccessViolation>(
      state, /*captureActive=*/true, [] { return g_diveThenRaise(kDepth, writeThroughNull); },
      [] {});
}
BENCHMARK(BM_FaultToException);

}  // namespace

BENCHMARK_MAIN();
