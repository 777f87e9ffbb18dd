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

}  // namespace platform
