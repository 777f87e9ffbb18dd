// The measuring loop shared by the benchmarks of raised exceptions.
#ifndef BENCH_RAISE_AND_CATCH_H_
#define BENCH_RAISE_AND_CATCH_H_

#include <benchmark/benchmark.h>

#include <cstdint>

#include "reporter/capture/capture_activity.h"

namespace zlbench {

// Calls `beforeEach` and then `raise` once per iteration, with the reporter's capture on or
// off for the whole loop, and catches the `Exception` that `raise` must end in; skips the
// benchmark with an error when one iteration raised nothing.
template <typename Exception, typename Raise, typename BeforeEach>
void raiseAndCatch(benchmark::State& state, bool captureActive, Raise raise,
                   BeforeEach beforeEach) {
  zentralog::setCaptureActive(captureActive);
  std::int64_t caught = 0;
  for (auto _ : state) {
    beforeEach();
    try {
      benchmark::DoNotOptimize(raise());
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

}  // namespace zlbench

#endif  // BENCH_RAISE_AND_CATCH_H_
