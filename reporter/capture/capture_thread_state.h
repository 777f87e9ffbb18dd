// The capture layer's per-thread block: what the raise path and the fault handler
// record about the thread they run on.
#ifndef REPORTER_CAPTURE_CAPTURE_THREAD_STATE_H_
#define REPORTER_CAPTURE_CAPTURE_THREAD_STATE_H_

#include <atomic>
#include <cstdint>

#include "platform/saved_context.h"

namespace zentralog {

struct CaptureThreadState {
  // Set while the raise-time check runs on this thread; a raise inside the check (or
  // inside whatever the check calls) is forwarded without a second check.
  std::atomic<uint8_t> raiseGuard{0};
  // Set while the fault handler maps a fault of this thread; a second fault meanwhile
  // cannot be thrown.
  uint8_t inFaultHandler = 0;
  // Depth of ScopedReporterCode on this thread: a fault there may leave a reporter lock
  // held that the throw would need again, so it cannot be thrown.
  uint32_t reporterCodeDepth = 0;
  // Stack pointer at the last fault, or the raise position of the last exception that
  // went to the sink; 0 when none. The handling of the exception clears it.
  uintptr_t faultStackPosition = 0;
  // Stack position of the raising code at the last raise.
  uintptr_t raiseFramePosition = 0;
  // The throw site announced by the library raise (`__cxa_throw`, `__cxa_rethrow`) for
  // the unwinder raise that follows it: the return address of the raising call.
  uintptr_t pendingThrowSite = 0;
  // The fault handler has saved a fault into `savedContext` and is throwing it; the
  // raise that follows takes its address from the context.
  bool faultPending = false;
  // Address of the last checked raise on this thread, and whether it is a raising call.
  uintptr_t lastRaiseAddress = 0;
  bool lastRaiseIsCall = false;
  // Registers of the last fault (full) or of the last library raise.
  platform::SavedContext savedContext;
  // Bounds of the thread's stack, [stackLow, stackTop); both 0 until recorded.
  uintptr_t stackLow = 0;
  uintptr_t stackTop = 0;
};

// The calling thread's block. Signal-safe: the block lives in static TLS of the program
// and is never allocated on access.
CaptureThreadState& currentCaptureThreadState();

// Marks the calling thread as running reporter code that holds reporter locks, for its
// lifetime. Signal-safe.
class ScopedReporterCode final {
 public:
  ScopedReporterCode() { ++currentCaptureThreadState().reporterCodeDepth; }
  ~ScopedReporterCode() { --currentCaptureThreadState().reporterCodeDepth; }
  ScopedReporterCode(const ScopedReporterCode&) = delete;
  ScopedReporterCode& operator=(const ScopedReporterCode&) = delete;
};

// Records the calling thread's stack bounds in its block unless already known.
// Allocates (it asks the thread library): never call it from a signal handler.
void recordCurrentStackBounds();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_CAPTURE_THREAD_STATE_H_
