// The process's mapped memory regions, as the operating system lists them.
#ifndef PLATFORM_MEMORY_REGIONS_H_
#define PLATFORM_MEMORY_REGIONS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// One mapping of the address space: [start, end) and its access rights.
struct MemoryRegion {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool readable = false;
  bool writable = false;
  bool executable = false;

  bool contains(std::uintptr_t address) const { return address >= start && address < end; }
};

// Parses one line of the kernel's mapping list ("start-end perms offset dev inode path");
// nullopt for a line that is not of that form.
std::optional<MemoryRegion> parseMemoryRegionLine(std::string_view line);

// Parses every line of a mapping list, skipping malformed lines, in the order given.
std::vector<MemoryRegion> parseMemoryRegions(std::string_view text);

// The region that contains the address, from a cached table that is read again once when
// the address lies in none of its regions; nullopt for unmapped addresses. Thread-safe
// (one lock); not safe in a signal handler (it reads a file and allocates).
std::optional<MemoryRegion> findMemoryRegion(std::uintptr_t address);

// A fresh copy of the whole region table, sorted by address. Same safety as above.
std::vector<MemoryRegion> currentMemoryRegions();

// Forgets the cached table; mapping changes call it so that later look-ups see them.
void invalidateMemoryRegions();

// Records in the cached table, when there is one, that the mapped pages [start, end) now
// have the given access, as a protection change that succeeded made them: look-ups see it
// without reading the table again. Same safety as above.
void noteMemoryProtection(std::uintptr_t start, std::uintptr_t end, bool readable, bool writable,
                          bool executable);

}  // namespace platform

#endif  // PLATFORM_MEMORY_REGIONS_H_
