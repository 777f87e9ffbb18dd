// The C library's own allocator, which the memory-manager wrapper passes every request on
// to. Its entry points are the C library's internal names, so calls to them never come
// back through the wrapper's import slots.
#ifndef REPORTER_WATCH_SAVED_MEMORY_MANAGER_H_
#define REPORTER_WATCH_SAVED_MEMORY_MANAGER_H_

#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

#endif  // REPORTER_WATCH_SAVED_MEMORY_MANAGER_H_
