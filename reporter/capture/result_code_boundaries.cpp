#include "reporter/capture/result_code_boundaries.h"

#include <atomic>
#include <mutex>

namespace zentralog {

namespace {

// A free entry holds 0 in both bounds. Writers, serialised by g_writeMutex, fill an entry
// start first and empty it end first, with release stores; a reader that loads the start
// twice around the end (acquire loads) and sees the same non-zero value both times has a
// consistent pair, so readers need no lock.
struct Range {
  std::atomic<uintptr_t> start{0};
  std::atomic<uintptr_t> end{0};
};

Range g_ranges[kMaxResultCodeBoundaries];
// Entries at and past the count have never been used.
std::atomic<size_t> g_count{0};
std::mutex g_writeMutex;

bool holds(const Range& range, uintptr_t start, uintptr_t end) {
  return range.start.load(std::memory_order_relaxed) == start &&
         range.end.load(std::memory_order_relaxed) == end;
}

}  // namespace

bool addResultCodeBoundary(uintptr_t start, uintptr_t end) {
  if (start == 0 || start >= end) {
    return false;
  }
  std::lock_guard lock(g_writeMutex);
  const size_t count = g_count.load(std::memory_order_relaxed);
  Range* free = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (holds(g_ranges[i], start, end)) {
      return true;
    }
    if (free == nullptr && holds(g_ranges[i], 0, 0)) {
      free = &g_ranges[i];
    }
  }
  if (free == nullptr) {
    if (count == kMaxResultCodeBoundaries) {
      return false;
    }
    free = &g_ranges[count];
  }
  free->start.store(start, std::memory_order_release);
  free->end.store(end, std::memory_order_release);
  if (free == &g_ranges[count]) {
    g_count.store(count + 1, std::memory_order_release);
  }
  return true;
}

bool removeResultCodeBoundary(uintptr_t start, uintptr_t end) {
  std::lock_guard lock(g_writeMutex);
  const size_t count = g_count.load(std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) {
    if (start != 0 && holds(g_ranges[i], start, end)) {
      g_ranges[i].end.store(0, std::memory_order_release);
      g_ranges[i].start.store(0, std::memory_order_release);
      return true;
    }
  }
  return false;
}

bool isResultCodeBoundary(uintptr_t address) {
  const size_t count = g_count.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    const uintptr_t start = g_ranges[i].start.load(std::memory_order_acquire);
    const uintptr_t end = g_ranges[i].end.load(std::memory_order_acquire);
    if (start != 0 && address >= start && address < end &&
        g_ranges[i].start.load(std::memory_order_acquire) == start) {
      return true;
    }
  }
  return false;
}

}  // namespace zentralog
