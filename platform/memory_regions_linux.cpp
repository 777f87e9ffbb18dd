// The cached region table of this process, read from /proc/self/maps.
#include "memory_regions.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct RegionCache {
  std::mutex lock;
  std::vector<MemoryRegion> regions;
  bool valid = false;
};

// Never destroyed: the hooking finalisation looks regions up after static destructors ran.
RegionCache& regionCache() {
  static RegionCache* cache = new RegionCache();
  return *cache;
}

std::vector<MemoryRegion> readRegionTable() {
  std::ifstream maps("/proc/self/maps", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  std::vector<MemoryRegion> regions = parseMemoryRegions(text);
  std::sort(regions.begin(), regions.end(),
            [](const MemoryRegion& a, const MemoryRegion& b) { return a.start < b.start; });
  return regions;
}

std::optional<MemoryRegion> lookUp(const std::vector<MemoryRegion>& regions,
                                   std::uintptr_t address) {
  auto it = std::upper_bound(
      regions.begin(), regions.end(), address,
      [](std::uintptr_t value, const MemoryRegion& region) { return value < region.start; });
  if (it == regions.begin()) {
    return std::nullopt;
  }
  --it;
  if (!it->contains(address)) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace

std::optional<MemoryRegion> findMemoryRegion(std::uintptr_t address) {
  RegionCache& cache = regionCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (cache.valid) {
    if (std::optional<MemoryRegion> region = lookUp(cache.regions, address)) {
      return region;
    }
  }
  // A miss may mean the table is stale (new mappings): read it once more.
  cache.regions = readRegionTable();
  cache.valid = true;
  return lookUp(cache.regions, address);
}

std::vector<MemoryRegion> currentMemoryRegions() {
  RegionCache& cache = regionCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.regions = readRegionTable();
  cache.valid = true;
  return cache.regions;
}

void invalidateMemoryRegions() {
  RegionCache& cache = regionCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.valid = false;
}

void noteMemoryProtection(std::uintptr_t start, std::uintptr_t end, bool readable, bool writable,
                          bool executable) {
  RegionCache& cache = regionCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (!cache.valid) {
    return;
  }
  // Each region that overlaps the range is cut at the range's ends; the pieces inside take
  // the new access. The table stays sorted.
  std::vector<MemoryRegion> updated;
  updated.reserve(cache.regions.size() + 2);
  for (const MemoryRegion& region : cache.regions) {
    if (region.end <= start || region.start >= end) {
      updated.push_back(region);
      continue;
    }
    if (region.start < start) {
      MemoryRegion before = region;
      before.end = start;
      updated.push_back(before);
    }
    MemoryRegion inside = region;
    inside.start = std::max(region.start, start);
    inside.end = std::min(region.end, end);
    inside.readable = readable;
    inside.writable = writable;
    inside.executable = executable;
    updated.push_back(inside);
    if (region.end > end) {
      MemoryRegion after = region;
      after.start = end;
      updated.push_back(after);
    }
  }
  cache.regions = std::move(updated);
}

}  // namespace platform
