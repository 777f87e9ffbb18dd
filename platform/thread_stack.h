// The stack of the calling thread.
#ifndef PLATFORM_THREAD_STACK_H_
#define PLATFORM_THREAD_STACK_H_

#include <cstdint>

namespace platform {

// The extent of a thread's stack: [low, top), `top` being the address just above it.
struct StackBounds {
  std::uintptr_t low = 0;
  std::uintptr_t top = 0;
};

// The calling thread's stack; both bounds 0 when the system cannot tell. Allocates and
// locks inside the C library, so it must not be called from a signal handler or while other
// threads are suspended: record the bounds when a thread starts.
StackBounds currentThreadStack();

}  // namespace platform

#endif  // PLATFORM_THREAD_STACK_H_
