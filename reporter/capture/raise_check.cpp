#include "reporter/capture/raise_check.h"

#include <unwind.h>

#include <cerrno>
#include <mutex>
#include <typeinfo>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/class_chain.h"
#include "reporter/capture/handler_frames.h"
#include "reporter/capture/process_phases.h"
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

// Whether `type` descends from a class named "EAbort". The answer for the type this thread
// raised last is kept: a program raises the same few types over and over, and the walk of
// the class chain compares names. The type's name is compared as well, in case its module
// was unloaded and another type took the place of its type information. Signal-safe.
bool isAbortClass(const std::type_info& type) {
  struct Answer {
    const std::type_info* type = nullptr;
    const char* name = nullptr;
    bool abort = false;
  };
  // Constant-initialised, so it is never allocated on access.
  thread_local Answer t_last;
  if (t_last.type != &type || t_last.name != type.name()) {
    t_last = {&type, type.name(), classChainHasName(type, "EAbort")};
  }
  return t_last.abort;
}

// A checked raise whose verdict is still open: what delivering it to the sink needs.
struct PendingRaise {
  ThrownException thrown;
  RaiseOrigin origin{};
  // The raise position in the thread's stack, 0 when it lies elsewhere.
  uintptr_t stackPosition = 0;
  int32_t threadId = 0;
  VerdictKey key;
};

// The raise whose verdict the unwinder's search phase gives, on this thread: set before
// the real raise, taken by the first search answer or by the raise's return. A raise
// checked meanwhile on the same thread (one inside a signal handler) replaces it; the
// replaced one then stays unjudged and counts as handled. Constant-initialised.
struct WatchedRaise {
  const _Unwind_Exception* header = nullptr;
  PendingRaise raise;
};
thread_local WatchedRaise t_watched;

void reportUnhandled(CaptureThreadState& state, const PendingRaise& raise,
                     const HandlerVerdict& verdict) {
  if (state.faultStackPosition == 0) {
    state.faultStackPosition = raise.stackPosition;
  }
  const CapturedException captured(
      CaptureOrigin::kRaise, raise.thrown, raise.origin.address, raise.origin.isCall,
      verdict.catchKind, raise.origin.hasContext ? &state.savedContext : nullptr,
      raise.stackPosition, raise.stackPosition != 0 ? state.stackTop : 0, raise.threadId);
  deliverCapturedException(captured);
}

// The frames that the handler of a raise with `verdict` leaves in place, recognised by the
// first frame record among them; none when the verdict does not know its handler's frame
// or no frame record lies above it.
KeptFrames keptFrames(const HandlerVerdict& verdict, uintptr_t stackPosition,
                      uintptr_t framePointer, uintptr_t stackTop) {
  const uintptr_t record =
      verdict.handlerFrame == 0
          ? 0
          : frameRecordAtOrAbove(verdict.handlerFrame, stackPosition, framePointer, stackTop);
  if (record == 0) {
    return {};
  }
  return {verdict.handlerFrame, record, reinterpret_cast<const uintptr_t*>(record)[1]};
}

// Does the raise's bookkeeping (last raised, the stack copy, the listener) and settles
// its verdict from the cache, or by a walk while the process starts up or shuts down.
// Otherwise leaves the verdict to the raise's search phase.
void runRaiseCheck(CaptureThreadState& state, const _Unwind_Exception* header,
                   const ThrownException& thrown, const RaiseOrigin& origin) {
  recordLastRaised(thrown.object, origin);
  state.lastRaiseAddress = origin.address;
  state.lastRaiseIsCall = origin.isCall;
  state.raiseFramePosition = origin.stackPosition;
  if (isAbortClass(*thrown.type)) {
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
  const uintptr_t anchor = handlerAnchor(stackPosition, origin.framePointer, state.stackTop);
  const PendingRaise raise{
      thrown, origin, stackPosition, threadId,
      VerdictKey{thrown.type, origin.address, anchor, isInitialisationOrFinalisation()}};
  HandlerVerdict verdict;
  bool settled = true;
  if (raise.key.startupOrShutdown) {
    // Every catching frame is counted then, which the search phase does not do.
    verdict = IsHandledByApplication(thrown, origin.address, anchor);
  } else {
    settled = verdictCache().lookup(raise.key, verdict);
  }
  // A cached verdict knows the frame that takes the exception on this call path: the frames
  // from there up stay in place for the handler, which reads them from the stack.
  raiseStackCopy().capture(
      stackPosition, state.stackTop, threadId, origin.address,
      settled ? keptFrames(verdict, stackPosition, origin.framePointer, state.stackTop)
              : KeptFrames{});
  announceCheckedRaise(threadId);
  if (!settled) {
    t_watched = {header, raise};
    return;
  }
  if (!verdict.handled) {
    reportUnhandled(state, raise, verdict);
  }
}

// Settles the watched raise of `header` with `judge(raise)`: stores the verdict and hands
// an unhandled exception to the sink. Nothing when `header` is not the watched raise.
template <typename Judge>
void settleWatchedRaise(const _Unwind_Exception* header, Judge judge) {
  if (header == nullptr || t_watched.header != header) {
    return;
  }
  t_watched.header = nullptr;
  CaptureThreadState& state = currentCaptureThreadState();
  uint8_t idle = 0;
  if (!state.raiseGuard.compare_exchange_strong(idle, 1, std::memory_order_acquire)) {
    return;
  }
  ScopedRaiseCheck scope(state);
  const PendingRaise raise = t_watched.raise;
  const HandlerVerdict verdict = judge(raise);
  verdictCache().store(raise.key, verdict);
  if (!verdict.handled) {
    reportUnhandled(state, raise, verdict);
  }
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
                      caller.stackPosition,       0};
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
      raising.rflags = registers.rflags;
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
  context.rflags = raising.rflags;
}

void checkUnwinderRaise(const _Unwind_Exception* header, uintptr_t callerReturnAddress,
                        uintptr_t callerStackPosition, uintptr_t callerFramePointer) {
  t_watched.header = nullptr;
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
  runRaiseCheck(state, header, thrown, origin);
}

void judgeSearchHandler(const _Unwind_Exception* header, _Unwind_Context* context) {
  settleWatchedRaise(header, [context](const PendingRaise& raise) {
    return judgeHandlerFrame(raise.thrown, context);
  });
}

void finishUnwinderRaise(const _Unwind_Exception* header) {
  settleWatchedRaise(header, [](const PendingRaise&) { return HandlerVerdict{}; });
}

LastRaised lastRaised() {
  std::lock_guard lock(g_lastRaisedMutex);
  return g_lastRaised;
}

}  // namespace zentralog
