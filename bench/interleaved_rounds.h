// Programs measured in turn rather than one batch after another: one run of each per round,
// the order rotating from round to round, so that a load that changes during the run weighs
// on all of them alike. The benchmarks then report the times measured here.
#ifndef BENCH_INTERLEAVED_ROUNDS_H_
#define BENCH_INTERLEAVED_ROUNDS_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One run of a program; its time in seconds, 0 when the run failed.
using TMeasure = std::function<double()>;

// rounds[i][j]: the time of measure j in round i.
using TRounds = std::vector<std::vector<double>>;

inline TRounds runInterleaved(const std::vector<TMeasure>& measures, int roundCount) {
  TRounds rounds(static_cast<std::size_t>(roundCount), std::vector<double>(measures.size()));
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    for (std::size_t step = 0; step < measures.size(); ++step) {
      const std::size_t which = (round + step) % measures.size();
      rounds[round][which] = measures[which]();
    }
  }
  return rounds;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Reports column `which` of `rounds` as the benchmark's iterations (as many as rounds), with
// its median in milliseconds; with `reference`, also the median of the rounds' ratios of this
// column to that one, which an outlier of either program moves less than the ratio of the
// means. A failed run ends the benchmark with `failure`.
inline void reportColumn(benchmark::State& state, const TRounds& rounds, std::size_t which,
                         const char* failure, const std::size_t* reference = nullptr) {
  std::size_t next = 0;
  for (auto _ : state) {
    const double seconds = rounds[next++][which];
    if (seconds <= 0) {
      state.SkipWithError(failure);
      return;
    }
    state.SetIterationTime(seconds);
  }
  std::vector<double> times;
  std::vector<double> ratios;
  for (const std::vector<double>& round : rounds) {
    times.push_back(round[which]);
    if (reference != nullptr && round[*reference] > 0) {
      ratios.push_back(round[which] / round[*reference]);
    }
  }
  state.counters["median_ms"] = median(times) * 1e3;
  if (reference != nullptr && ratios.size() == rounds.size()) {
    state.counters["round_ratio_median"] = median(ratios);
  }
}

}  // namespace bench

#endif  // BENCH_INTERLEAVED_ROUNDS_H_
