#include "reporter/capture/thread_body_guard.h"

#include <cxxabi.h>

#include <atomic>
#include <utility>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/thrown_exception.h"

namespace zentralog {

namespace {

// The exception an outer guard must not hand over again.
thread_local void* t_escapedObject = nullptr;

void reportEscapingException() {
  ThrownException thrown;
  if (!isCaptureActive() || !readCaughtException(thrown) ||
      std::exchange(t_escapedObject, thrown.object) == thrown.object) {
    return;
  }
  CaptureThreadState& state = currentCaptureThreadState();
  const CapturedException captured(CaptureOrigin::kThreadBody, thrown, state.lastRaiseAddress,
                                   state.lastRaiseIsCall, CatchKind::kThreadCatchAll,
                                   &state.savedContext,
                                   reinterpret_cast<uintptr_t>(__builtin_frame_address(0)),
                                   state.stackTop, platform::currentThreadId());
  state.raiseGuard.store(1, std::memory_order_relaxed);
  deliverCapturedException(captured);
  state.raiseGuard.store(0, std::memory_order_relaxed);
}

}  // namespace

}  // namespace zentralog

// Kept out of line: the raise-time check knows the catch-all by this function's address.
extern "C" [[gnu::noipa]] void* zlGuardedThreadBody(void* (*routine)(void*), void* argument) {
  try {
    return routine(argument);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    zentralog::reportEscapingException();
    // Reported once: the raise below must not be judged again on its way to terminate.
    zentralog::currentCaptureThreadState().raiseGuard.store(1, std::memory_order_relaxed);
    throw;
  }
}
