// The memory-manager wrapper: replacements of the C library's allocation functions that
// track every block, and their installation into the import slots of the loaded modules.
#ifndef REPORTER_WATCH_MEMORY_WRAPPER_LINUX_H_
#define REPORTER_WATCH_MEMORY_WRAPPER_LINUX_H_

#include <cstddef>
#include <cstdint>

#include "reporter/watch/tracked_block.h"

namespace zentralog {

// Points the import slots of malloc, calloc, realloc, free, posix_memalign, aligned_alloc,
// memalign, valloc, pvalloc and malloc_usable_size of every loaded module (the program,
// its libraries and the C library itself) that lead to the C library's functions at the
// wrapper, has modules loaded later patched the same way, and starts tracking. Without a
// call nothing is patched and the program runs on the C library's allocator alone. False
// when no slot could be patched. Not thread-safe: called once, at start-up.
bool installMemoryWrapper();

// Whether a free that finds an overrun or a block freed twice reports it.
void setMemoryChecksReported(bool reported);

// The allocation behind every `operator new` of the program: tracked (as `kind`) while
// tracking is on, else straight from the C library. `frame` is the operator's own frame.
// Null when out of memory.
void* allocateForOperatorNew(std::size_t size, std::size_t alignment, BlockKind kind, void* frame);

// The release behind every `operator delete`, with the checks of free.
void releaseForOperatorDelete(void* block, std::uintptr_t caller);

}  // namespace zentralog

#endif  // REPORTER_WATCH_MEMORY_WRAPPER_LINUX_H_
