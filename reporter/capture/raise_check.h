// The raise-time check: every raise of the process passes here before unwinding starts,
// and the exceptions that no handler of the application will catch go to the capture
// sink with the stack and registers of the raise.
#ifndef REPORTER_CAPTURE_RAISE_CHECK_H_
#define REPORTER_CAPTURE_RAISE_CHECK_H_

#include <unwind.h>

#include <cstdint>

namespace zentralog {

// Registers of the code that called the library raise, as they were at the call.
struct RaisingRegisters {
  uint64_t rbx;
  uint64_t rbp;
  uint64_t r12;
  uint64_t r13;
  uint64_t r14;
  uint64_t r15;
  // Stack pointer after the raising call returned (the caller's stack position).
  uint64_t rsp;
  // The flags register read at the library raise's entry: its system bits are the raising
  // code's; arithmetic flags carry no meaning across a call.
  uint64_t rflags;
};

// Records a library raise (`__cxa_throw`, `__cxa_rethrow`) for the unwinder raise that
// follows: the throw site `returnAddress` and the raising registers, which fill the
// thread's saved context (RIP = the call instruction, RAX = `object`, RDX = the return
// address, RFLAGS as read at the raise). A raise from inside the C++ runtime library is traced to
// the call from outside it. A fault being thrown keeps the fault's context. Does nothing while
// capture is inactive or while a check runs on this thread.
void noteLibraryRaise(void* object, uintptr_t returnAddress, const RaisingRegisters& registers);

// The check for one unwinder raise (`_Unwind_RaiseException`), called before the real
// raise. `callerReturnAddress`, `callerStackPosition` and `callerFramePointer` describe the
// code that called the unwinder, used when no library raise or fault was recorded first
// (`std::rethrow_exception`). Skips the check when capture is inactive, for a foreign
// exception, while a check already runs on this thread, and for exceptions descending
// from a class named "EAbort". Records the raise and copies the stack (with a cached
// verdict, only the frames that the unwinding removes, raise_stack_copy.h); a verdict in the
// cache (or, while the process starts up or shuts down, a walk of the frames) settles the
// raise at once, else the raise's own search phase settles it (judgeSearchHandler,
// finishUnwinderRaise). Preserves errno. Runs on the raising thread, for a fault inside
// the fault handler's throw on the alternate signal stack; it takes the locks of the raise
// stack copy, the verdict cache and the thread registry, and may allocate once per thread
// (its stack bounds).
void checkUnwinderRaise(const _Unwind_Exception* header, uintptr_t callerReturnAddress,
                        uintptr_t callerStackPosition, uintptr_t callerFramePointer);

// Told by the C++ personality routine that the search phase of the raise of `header`
// found its handler in the frame at `context`. When that raise waits for its verdict on
// this thread, judges the frame (judgeHandlerFrame), stores the verdict in the cache and
// hands an exception that no handler of the application keeps to the capture sink, while
// the frames of the raise are still intact. Otherwise does nothing. Runs inside the
// unwinder's search on the raising thread; preserves errno.
void judgeSearchHandler(const _Unwind_Exception* header, _Unwind_Context* context);

// Called when the real unwinder raise of `header` returns, which it does only when its
// search found no handler: a raise waiting for its verdict is not handled, and goes to
// the capture sink. Preserves errno.
void finishUnwinderRaise(const _Unwind_Exception* header);

// The last raised exception of the process, for handlers that receive no object.
struct LastRaised {
  void* object = nullptr;
  uintptr_t address = 0;
  // `address` is the raising call instruction (5 bytes before the return address).
  bool returnAddress = false;
};
LastRaised lastRaised();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RAISE_CHECK_H_
