// Writing into code and read-only data: page protection around the copy, and jumps.
#ifndef REPORTER_HOOKING_PATCH_MEMORY_H_
#define REPORTER_HOOKING_PATCH_MEMORY_H_

#include <cstddef>
#include <cstdint>

namespace zentralog {

// Copies `size` bytes from `source` to `address`: makes every page of the range readable,
// writable and executable, copies, gives each page its previous access again and clears
// the instruction cache for the range. False, with nothing written, when a page is not
// mapped or its access cannot be changed. Patches are serialised by one lock.
bool PatchMemory(void* address, const void* source, std::size_t size);

// Whether `displacement` fits the signed 32-bit field of a relative jump, call or
// RIP-relative operand.
bool fitsRel32(std::int64_t displacement);

// The bytes a jump from `at` to `target` takes: 5 for a rel32 jump in reach, else 14 (an
// absolute jump through the 8 bytes that follow it).
std::size_t JumpSize(std::uintptr_t at, std::uintptr_t target);

// Encodes that jump into `out` (room for 14 bytes) and returns its size.
std::size_t EncodeJump(std::uintptr_t at, std::uintptr_t target, std::uint8_t* out);

// Writes that jump with PatchMemory; the size written, 0 on failure.
std::size_t WriteJump(void* at, const void* target);

}  // namespace zentralog

#endif  // REPORTER_HOOKING_PATCH_MEMORY_H_
