// Cost of the raise-time check on a thrown and caught exception, at stack depths 5 and
// 50, against the same throw with capture inactive in the same run.
//
// Ratios and goals, at both depths:
//   BM_RaiseCheck_CacheHit / BM_RaiseCheck_Inactive   <= 1.1 (a repeated raise)
//   BM_RaiseCheck_Uncached / BM_RaiseCheck_Inactive   <= 1.3 (first raise from a path,
//                                                      judged on the raise's search phase)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>

#include "bench/raise_and_catch.h"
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

// Throws from `depth` frames down and catches, optionally emptying the verdict cache before
// each raise so that no raise finds its verdict there.
void throwAndCatch(benchmark::State& state, bool active, bool emptyCache) {
  const int depth = static_cast<int>(state.range(0));
  const uint64_t judgedBefore = zentralog::handlerJudgements();
  zlbench::raiseAndCatch<std::runtime_error>(
      state, active, [depth] { return g_raiseAtDepth(depth); },
      [emptyCache] {
        if (emptyCache) {
          zentralog::verdictCache().clear();
        }
      });
  // Judged: every raise when the cache is emptied each time, else at most the first one.
  const uint64_t judged = zentralog::handlerJudgements() - judgedBefore;
  const bool judgedAsMeant = !active      ? judged == 0
                             : emptyCache ? judged == static_cast<uint64_t>(state.iterations())
                                          : judged <= 1;
  if (!judgedAsMeant && !state.error_occurred()) {
    state.SkipWithError("the raises were not judged as the benchmark means");
  }
}

void BM_RaiseCheck_Inactive(benchmark::State& state) {
  throwAndCatch(state, false, false);
}
void BM_RaiseCheck_CacheHit(benchmark::State& state) {
  throwAndCatch(state, true, false);
}
void BM_RaiseCheck_Uncached(benchmark::State& state) {
  throwAndCatch(state, true, true);
}

BENCHMARK(BM_RaiseCheck_Inactive)->Arg(5)->Arg(50);
BENCHMARK(BM_RaiseCheck_CacheHit)->Arg(5)->Arg(50);
BENCHMARK(BM_RaiseCheck_Uncached)->Arg(5)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
