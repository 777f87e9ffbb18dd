// Tests and copies of process memory that may hit unmapped or protected pages.
#ifndef PLATFORM_READABLE_MEMORY_H_
#define PLATFORM_READABLE_MEMORY_H_

#include <cstddef>
#include <cstdint>

namespace platform {

// The number of readable bytes from the address to the end of its region, continuing
// through directly following readable regions while fewer than `wanted` bytes are counted;
// 0 when the address is unmapped or unreadable, or when a continuation that is needed is
// not readable. Thread-safe; not safe in a signal handler (it may read the region table).
std::size_t ReadableSize(const void* address, std::size_t wanted);

// True when all n bytes from the address can be read. One system call per 64 pages, no
// allocation and no lock: safe in a signal handler and while other threads are stopped.
bool IsReadable(const void* address, std::size_t n);

// Copies n bytes from the address into buffer; false, with buffer unspecified, when any of
// them is unreadable. Safe in a signal handler.
bool readMemory(const void* address, void* buffer, std::size_t n);

}  // namespace platform

#endif  // PLATFORM_READABLE_MEMORY_H_
