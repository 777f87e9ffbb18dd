#include "reporter/capture/raise_check.h"

#include <unwind.h>

#include <cerrno>
#include <mutex>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/class_chain.h"
#include "reporter/capture/handler_frames.h"
#include "reporter/capture/raise_stack_copy.h"
#include "reporter/capture/runtime_library_code_linux.h"
#include "reporter/capture/thrown_exception.h"

namespace zentralog {

namespace {

// Length of the `call rel32` instruction that reaches a raise.
constexpr uintptr_t kCallLength = 5;

std::mutex g_lastRaisedMutex;
LastRaised g_lastRaised;

// Where a raise comes from, and the stack it leaves behind.
struct RaiseOrigin {
  uintptr_t address;
  bool isCall;
  uintptr_t stackPosition;
  uintptr_t framePointer;
  bool hasContext;
};

// Takes the raise's origin from what the fault handler or the library raise recorded,
// else from the unwinder's caller, and clears the records.
RaiseOrigin takeRaiseOrigin(CaptureThreadState& state, uintptr_t callerReturnAddress,
                            uintptr_t callerStackPosition, uintptr_t callerFramePointer) {
  RaiseOrigin origin{callerReturnAddress - kCallLength, true, callerStackPosition,
                     callerFramePointer, false};
  if (state.faultPending) {
    origin = {state.savedContext.rip, false, state.savedContext.rsp, state.savedContext.rbp, true};
  } else if (state.pendingThrowSite != 0) {
    origin = {state.pendingThrowSite - kCallLength, true, state.savedContext.rsp,
              state.savedContext.rbp, true};
  }
  state.faultPending = false;
  state.pendingThrowSite = 0;
  return origin;
}

void recordLastRaised(void* object, const RaiseOrigin& origin) {
  std::lock_guard lock(g_lastRaisedMutex);
  g_lastRaised = {object, origin.address, origin.isCall};
}

// Clears the thread's raise guard and restores errno when the check ends.
class ScopedRaiseCheck final {
 public:
  explicit ScopedRaiseCheck(CaptureThreadState& state) : state_(state), errno_(errno) {}
  ~ScopedRaiseCheck() {
    state_.raiseGuard.store(0, std::memory_order_release);
    errno = errno_;
  }
  ScopedRaiseCheck(const ScopedRaiseCheck&) = delete;
  ScopedRaiseCheck& operator=(const ScopedRaiseCheck&) = delete;

 private:
  CaptureThreadState& state_;
  int errno_;
};

void runRaiseCheck(CaptureThreadState& state, const ThrownException& thrown,
                   const RaiseOrigin& origin) {
  recordLastRaised(thrown.object, origin);
  state.lastRaiseAddress = origin.address;
  state.lastRaiseIsCall = origin.isCall;
  state.raiseFramePosition = origin.stackPosition;
  if (classChainHasName(*thrown.type, "EAbort")) {
    return;
  }
  recordCurrentStackBounds();
  // A raise position outside the thread's stack (a fault in the guard region, an
  // unknown stack) falls back to the current frame, and when that is elsewhere too (the
  // fault handler runs on the alternate signal stack) nothing is copied.
  const auto inStack = [&state](uintptr_t position) {
    return position >= state.stackLow && position < state.stackTop;
  };
  uintptr_t stackPosition = origin.stackPosition;
  if (!inStack(stackPosition)) {
    stackPosition = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  }
  if (!inStack(stackPosition)) {
    stackPosition = 0;
  }
  const int32_t threadId = platform::currentThreadId();
  raiseStackCopy().capture(stackPosition, state.stackTop, threadId, origin.address);
  announceCheckedRaise(threadId);

  const HandlerVerdict verdict = IsHandledByApplication(
      thrown, origin.address, handlerAnchor(stackPosition, origin.framePointer, state.stackTop));
  if (verdict.handled) {
    return;
  }
  if (state.faultStackPosition == 0) {
    state.faultStackPosition = stackPosition;
  }
  const CapturedException captured(CaptureOrigin::kRaise, thrown, origin.address, origin.isCall,
                                   verdict.catchKind,
                                   origin.hasContext ? &state.savedContext : nullptr, stackPosition,
                                   stackPosition != 0 ? state.stackTop : 0, threadId);
  deliverCapturedException(captured);
}

// The frame that called into the runtime library, found by walking up from the raise.
struct LibraryCaller {
  bool seenLibrary = false;
  bool found = false;
  uintptr_t returnAddress = 0;
  uintptr_t stackPosition = 0;
  RaisingRegisters registers{};
};

_Unwind_Reason_Code findLibraryCaller(_Unwind_Context* context, void* argument) {
  auto& caller = *static_cast<LibraryCaller*>(argument);
  const uintptr_t ip = _Unwind_GetIP(context);
  if (isRuntimeLibraryCode(ip)) {
    caller.seenLibrary = true;
    // The caller's stack position after the call is this frame's CFA.
    caller.stackPosition = _Unwind_GetCFA(context);
    return _URC_NO_REASON;
  }
  if (!caller.seenLibrary) {
    return _URC_NO_REASON;
  }
  caller.found = true;
  caller.returnAddress = ip;
  caller.registers = {_Unwind_GetGR(context, 3),  _Unwind_GetGR(context, 6),
                      _Unwind_GetGR(context, 12), _Unwind_GetGR(context, 13),
                      _Unwind_GetGR(context, 14), _Unwind_GetGR(context, 15),
                      caller.stackPosition};
  return _URC_NORMAL_STOP;
}

}  // namespace

void noteLibraryRaise(void* object, uintptr_t returnAddress, const RaisingRegisters& registers) {
  if (!isCaptureActive()) {
    return;
  }
  CaptureThreadState& state = currentCaptureThreadState();
  // A fault being thrown keeps its context; a raise inside the check (inside the sink)
  // is not checked and must not overwrite the context the sink is reading.
  if (state.faultPending || state.raiseGuard.load(std::memory_order_relaxed) != 0) {
    return;
  }
  // The library's own raise helpers (std::__throw_out_of_range and the like) raise on
  // behalf of their caller: the throw site is that caller's call.
  RaisingRegisters raising = registers;
  if (isRuntimeLibraryCode(returnAddress)) {
    LibraryCaller caller;
    _Unwind_Backtrace(findLibraryCaller, &caller);
    if (caller.found) {
      returnAddress = caller.returnAddress;
      raising = caller.registers;
    }
  }
  state.pendingThrowSite = returnAddress;
  platform::SavedContext& context = state.savedContext;
  context = platform::SavedContext{};
  context.rip = returnAddress - kCallLength;
  context.rax = reinterpret_cast<uint64_t>(object);
  context.rdx = returnAddress;
  context.rbx = raising.rbx;
  context.rbp = raising.rbp;
  context.r12 = raising.r12;
  context.r13 = raising.r13;
  context.r14 = raising.r14;
  context.r15 = raising.r15;
  context.rsp = raising.rsp;
}

void checkUnwinderRaise(const _Unwind_Exception* header, uintptr_t callerReturnAddress,
                        uintptr_t callerStackPosition, uintptr_t callerFramePointer) {
  if (!isCaptureActive()) {
    return;
  }
  CaptureThreadState& state = currentCaptureThreadState();
  uint8_t idle = 0;
  if (!state.raiseGuard.compare_exchange_strong(idle, 1, std::memory_order_acquire)) {
    state.faultPending = false;
    state.pendingThrowSite = 0;
    return;
  }
  ScopedRaiseCheck scope(state);
  const RaiseOrigin origin =
      takeRaiseOrigin(state, callerReturnAddress, callerStackPosition, callerFramePointer);
  ThrownException thrown;
  if (!readThrownException(header, thrown)) {
    return;
  }
  runRaiseCheck(state, thrown, origin);
}

LastRaised lastRaised() {
  std::lock_guard lock(g_lastRaisedMutex);
  return g_lastRaised;
}

}  // namespace zentralog
