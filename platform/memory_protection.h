// Changing the access rights of pages, and executable memory near a given address.
#ifndef PLATFORM_MEMORY_PROTECTION_H_
#define PLATFORM_MEMORY_PROTECTION_H_

#include <cstddef>
#include <cstdint>

namespace platform {

struct MemoryAccess {
  bool read = false;
  bool write = false;
  bool execute = false;
};

// Sets the access of every page that [address, address + size) touches; false, with errno
// set, when the kernel refuses.
bool protectMemory(std::uintptr_t address, std::size_t size, MemoryAccess access);

// The access of the region that holds the address; false when it is unmapped.
bool queryMemoryAccess(std::uintptr_t address, MemoryAccess& access);

// Maps `size` bytes of read-write-execute memory whose every byte lies within ±2 GiB of
// `near` (so rel32 jumps and RIP-relative operands reach from there to `near` and back);
// nullptr when no such place is free. Release with freeNearMemory.
void* allocateNearMemory(std::uintptr_t near, std::size_t size);

void freeNearMemory(void* memory, std::size_t size);

}  // namespace platform

#endif  // PLATFORM_MEMORY_PROTECTION_H_
