// Page protection with mprotect; near allocations placed in the gaps of the region table.
#include "memory_protection.h"

#include <sys/mman.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "memory_regions.h"

namespace platform {

namespace {

constexpr std::uintptr_t kPageSize = 4096;
// Stays a little inside ±2 GiB so that every byte of the block, not only its start, reaches.
constexpr std::uintptr_t kReach = 0x7FF00000;
// The lowest address user mappings may use (vm.mmap_min_addr is at most this).
constexpr std::uintptr_t kLowestAddress = 0x10000;
constexpr std::uintptr_t kHighestAddress = 0x00007FFFFFFFF000;

std::uintptr_t pageDown(std::uintptr_t value) {
  return value & ~(kPageSize - 1);
}
std::uintptr_t pageUp(std::uintptr_t value) {
  return pageDown(value + kPageSize - 1);
}

int toProt(MemoryAccess access) {
  return (access.read ? PROT_READ : 0) | (access.write ? PROT_WRITE : 0) |
         (access.execute ? PROT_EXEC : 0);
}

void* tryMapAt(std::uintptr_t address, std::size_t size) {
  void* memory = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (memory == MAP_FAILED) {
    return nullptr;
  }
  if (memory != reinterpret_cast<void*>(address)) {
    // A kernel that ignores MAP_FIXED_NOREPLACE treats the address as a hint only.
    munmap(memory, size);
    return nullptr;
  }
  return memory;
}

}  // namespace

bool protectMemory(std::uintptr_t address, std::size_t size, MemoryAccess access) {
  const std::uintptr_t first = pageDown(address);
  const std::uintptr_t last = pageUp(address + size);
  const bool done = mprotect(reinterpret_cast<void*>(first), last - first, toProt(access)) == 0;
  // Reading the table again costs far more than the change: every patch would pay it.
  if (done) {
    noteMemoryProtection(first, last, access.read, access.write, access.execute);
  } else {
    invalidateMemoryRegions();
  }
  return done;
}

bool queryMemoryAccess(std::uintptr_t address, MemoryAccess& access) {
  const std::optional<MemoryRegion> region = findMemoryRegion(address);
  if (!region) {
    return false;
  }
  access = {region->readable, region->writable, region->executable};
  return true;
}

void* allocateNearMemory(std::uintptr_t near, std::size_t size) {
  const std::size_t length = pageUp(size == 0 ? 1 : size);
  const std::uintptr_t low = near > kLowestAddress + kReach ? near - kReach : kLowestAddress;
  const std::uintptr_t high = near < kHighestAddress - kReach ? near + kReach : kHighestAddress;
  const std::vector<MemoryRegion> regions = currentMemoryRegions();
  // Candidate places: just after and just before every mapping in reach, nearest first.
  std::vector<std::uintptr_t> candidates;
  for (const MemoryRegion& region : regions) {
    candidates.push_back(pageUp(region.end));
    if (region.start >= length) {
      candidates.push_back(pageDown(region.start - length));
    }
  }
  std::sort(candidates.begin(), candidates.end(), [near](std::uintptr_t a, std::uintptr_t b) {
    const std::uintptr_t da = a > near ? a - near : near - a;
    const std::uintptr_t db = b > near ? b - near : near - b;
    return da < db;
  });
  for (const std::uintptr_t candidate : candidates) {
    if (candidate < low || candidate + length > high) {
      continue;
    }
    if (void* memory = tryMapAt(candidate, length)) {
      invalidateMemoryRegions();
      return memory;
    }
  }
  return nullptr;
}

void freeNearMemory(void* memory, std::size_t size) {
  munmap(memory, pageUp(size == 0 ? 1 : size));
  invalidateMemoryRegions();
}

}  // namespace platform
