/*
 * Gets the calling thread's stack extent from its pthread attributes; both bounds stay zero when
 * the attributes cannot be read.
 */
#include "thread_stack.h"

#include <pthread.h>

#include <cstddef>

namespace platform {

StackBounds currentThreadStack() {
  StackBounds bounds;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
    return bounds;
  }
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
    bounds.low = reinterpret_cast<std::uintptr_t>(low);
    bounds.top = bounds.low + size;
  }
  // Released whether or not the stack query succeeded.
  pthread_attr_destroy(&attributes);
  return bounds;
}

}  // namespace platform
