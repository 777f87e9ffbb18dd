/*
 * Keeps a fixed-capacity, append-only list of address ranges and answers whether an address lies
 * in any of them. Writers serialise on a mutex and reject empty or inverted ranges. An exact
 * duplicate counts as success without being added, and adding fails once kMaxResultCodeBoundaries
 * ranges are stored. Readers take no lock: the release store of the count after an entry is filled
 * pairs with the acquire load in isResultCodeBoundary.
 */
#include "reporter/core/result_code_boundaries.h"

#include <atomic>
#include <mutex>

namespace zl {

namespace {

struct Range {
  std::atomic<uintptr_t> start{0};
  std::atomic<uintptr_t> end{0};
};

// Entries are written once, before the count that publishes them, so readers need no
// lock.
Range g_ranges[kMaxResultCodeBoundaries];
std::atomic<size_t> g_count{0};
std::mutex g_addMutex;

}  // namespace

bool addResultCodeBoundary(uintptr_t start, uintptr_t end) {
  if (start >= end) {
    return false;
  }
  std::lock_guard lock(g_addMutex);
  const size_t count = g_count.load(std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) {
    if (g_ranges[i].start.load(std::memory_order_relaxed) == start &&
        g_ranges[i].end.load(std::memory_order_relaxed) == end) {
      return true;
    }
  }
  if (count == kMaxResultCodeBoundaries) {
    return false;
  }
  g_ranges[count].start.store(start, std::memory_order_relaxed);
  g_ranges[count].end.store(end, std::memory_order_relaxed);
  g_count.store(count + 1, std::memory_order_release);
  return true;
}

bool isResultCodeBoundary(uintptr_t address) {
  const size_t count = g_count.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    if (address >= g_ranges[i].start.load(std::memory_order_relaxed) &&
        address < g_ranges[i].end.load(std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

}  // namespace zl
