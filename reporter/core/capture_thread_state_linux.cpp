/*
 * Keeps the capture state for each thread and fills in the calling thread's stack bounds from its
 * pthread attributes, at most once per thread.
 */
#include "reporter/core/capture_thread_state.h"

#include <pthread.h>

namespace zl {

namespace {

// Constant-initialised, so the compiler accesses it without a TLS wrapper call.
thread_local CaptureThreadState t_captureState;

}  // namespace

CaptureThreadState& currentCaptureThreadState() {
  return t_captureState;
}

void recordCurrentStackBounds() {
  CaptureThreadState& state = t_captureState;
  // A nonzero top means the bounds are already recorded, so later calls return at once.
  if (state.stackTop != 0) {
    return;
  }
  pthread_attr_t attr;
  // On failure the bounds stay 0, which means unknown.
  if (pthread_getattr_np(pthread_self(), &attr) != 0) {
    return;
  }
  void* low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0) {
    state.stackLow = reinterpret_cast<uintptr_t>(low);
    // The stack grows down from `stackTop`; `low` is the lowest address.
    state.stackTop = state.stackLow + size;
  }
  pthread_attr_destroy(&attr);
}

}  // namespace zl
