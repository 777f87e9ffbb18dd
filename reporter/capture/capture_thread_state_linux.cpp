#include "reporter/capture/capture_thread_state.h"

#include "platform/thread_stack.h"

namespace zentralog {

namespace {

// Constant-initialised, so the compiler accesses it without a TLS wrapper call.
thread_local CaptureThreadState t_captureState;

}  // namespace

CaptureThreadState& currentCaptureThreadState() {
  return t_captureState;
}

void recordCurrentStackBounds() {
  CaptureThreadState& state = t_captureState;
  if (state.stackTop != 0) {
    return;
  }
  const platform::StackBounds bounds = platform::currentThreadStack();
  state.stackLow = bounds.low;
  state.stackTop = bounds.top;
}

}  // namespace zentralog
