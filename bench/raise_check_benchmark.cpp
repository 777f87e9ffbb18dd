// Cost of the raise-time check on a thrown and caught exception, at stack depths 5 and
// 50, against the same throw with capture inactive in the same run.
//
// Ratios and goals:
//   BM_RaiseCheck_CacheHit / BM_RaiseCheck_Inactive   <= 1.2 (a repeated raise)
//   BM_RaiseCheck_Walk / BM_RaiseCheck_Inactive       <= 1.5 (first raise from a path)
//   BM_FaultToException / BM_PlainThrow               reported (a fault costs a signal)
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "reporter/capture/capture_activity.h"
#include "reporter/capture/external_exceptions.h"
#include "reporter/capture/fault_mapping_linux.h"
#include "reporter/capture/handler_frames.h"

namespace {

// Recurses `depth` frames, then throws. The calls go through pointers so that the
// compiler keeps one frame per level instead of turning the recursion into a loop.
int raiseAtDepth(int depth);
int (*volatile g_raiseAtDepth)(int) = raiseAtDepth;
[[gnu::noinline]] int raiseAtDepth(int depth) {
  if (depth == 0) {
    throw std::runtime_error("bench");
  }
  return g_raiseAtDepth(depth - 1) + 1;
}

[[gnu::noinline]] void writeThroughNull() {
  *static_cast<volatile int*>(nullptr) = 1;
}

int faultAtDepth(int depth);
int (*volatile g_faultAtDepth)(int) = faultAtDepth;
[[gnu::noinline]] int faultAtDepth(int depth) {
  if (depth == 0) {
    writeThroughNull();
    return 0;
  }
  return g_faultAtDepth(depth - 1) + 1;
}

// Runs `raise` (which recurses `depth` frames, then throws `Exception`) and catches it
// in the loop, optionally emptying the verdict cache so every raise walks the frames.
template <typename Exception>
void raiseAndCatch(benchmark::State& state, int (*raise)(int), bool active, bool emptyCache) {
  const int depth = static_cast<int>(state.range(0));
  zentralog::setCaptureActive(active);
  int64_t caught = 0;
  for (auto _ : state) {
    if (emptyCache) {
      zentralog::verdictCache().clear();
    }
    try {
      benchmark::DoNotOptimize(raise(depth));
    } catch (const Exception&) {
      ++caught;
    }
  }
  zentralog::setCaptureActive(false);
  if (caught != state.iterations()) {
    state.SkipWithError("an exception was not caught");
  }
  state.SetItemsProcessed(caught);
}

void throwAndCatch(benchmark::State& state, bool active, bool emptyCache) {
  raiseAndCatch<std::runtime_error>(state, raiseAtDepth, active, emptyCache);
}

void BM_RaiseCheck_Inactive(benchmark::State& state) {
  throwAndCatch(state, false, false);
}
void BM_RaiseCheck_CacheHit(benchmark::State& state) {
  throwAndCatch(state, true, false);
}
void BM_RaiseCheck_Walk(benchmark::State& state) {
  throwAndCatch(state, true, true);
}

BENCHMARK(BM_RaiseCheck_Inactive)->Arg(5)->Arg(50);
BENCHMARK(BM_RaiseCheck_CacheHit)->Arg(5)->Arg(50);
BENCHMARK(BM_RaiseCheck_Walk)->Arg(5)->Arg(50);

void BM_PlainThrow(benchmark::State& state) {
  throwAndCatch(state, true, false);
}

void BM_FaultToException(benchmark::State& state) {
  if (!zentralog::installFaultMapping()) {
    state.SkipWithError("fault mapping could not be installed");
    return;
  }
  raiseAndCatch<zentralog::EAccessViolation>(state, faultAtDepth, true, false);
}

BENCHMARK(BM_PlainThrow)->Arg(5);
BENCHMARK(BM_FaultToException)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
