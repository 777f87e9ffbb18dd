// The seam between the capture layer and the layers above it: what the capture layer hands
// over for an exception that needs the pipeline, where it goes, and whom it tells of each
// raise it checks and of each catch block that ends.
#ifndef REPORTER_CAPTURE_CAPTURE_SINK_H_
#define REPORTER_CAPTURE_CAPTURE_SINK_H_

#include <cstdint>
#include <typeinfo>

#include "platform/saved_context.h"
#include "reporter/capture/handler_verdict.h"
#include "reporter/capture/thrown_exception.h"

namespace zentralog {

enum class CaptureOrigin : uint8_t {
  // Seen at the raise: no handler of the application will catch it, or (catch kind 2)
  // only the thread body guard will, and the pipeline just keeps its stack.
  kRaise,
  // Escaped a thread body and reached its guard, which raises it again after
  // the sink returns.
  kThreadBody,
};

// One captured exception. Every pointer stays valid only for the duration of the sink
// call; the raising thread is blocked in the sink meanwhile, so its stack from
// `stackLow` to `stackTop` is intact.
struct CapturedException {
  CapturedException(CaptureOrigin origin, const ThrownException& thrown, uintptr_t address,
                    bool returnAddress, CatchKind catchKind, const platform::SavedContext* context,
                    uintptr_t stackLow, uintptr_t stackTop, int32_t threadId)
      : origin(origin),
        object(thrown.object),
        type(thrown.type),
        address(address),
        returnAddress(returnAddress),
        catchKind(catchKind),
        context(context),
        stackLow(stackLow),
        stackTop(stackTop),
        threadId(threadId) {}

  CaptureOrigin origin;
  // The thrown object and its type; null for a foreign (non-C++) exception.
  void* object;
  const std::type_info* type;
  // The raise address: the raising call instruction when `returnAddress` is set (it lies
  // 5 bytes before the return address), else the faulting or raising instruction.
  uintptr_t address;
  bool returnAddress;
  CatchKind catchKind;
  // Registers of the raising code (full for a fault), or null.
  const platform::SavedContext* context;
  // The raising thread's stack from the raise frame to its top; 0 when unknown.
  uintptr_t stackLow;
  uintptr_t stackTop;
  int32_t threadId;
};

// Receives captured exceptions, on the thread that raised them, with that thread's raise
// guard set: an exception raised inside the sink is not captured again. The sink must
// not let an exception escape.
using CaptureSink = void (*)(const CapturedException& captured);

// Installs the receiver of captured exceptions; null removes it. Thread-safe.
void installCaptureSink(CaptureSink sink);

// Hands `captured` to the installed sink, if any.
void deliverCapturedException(const CapturedException& captured);

// Told of every raise the raise-time check looks at, on the raising thread, before its
// verdict, with the raising thread's id. Must not throw, and must not raise: the thread's
// raise guard is set.
using RaiseListener = void (*)(int32_t threadId);

// Installs the listener of checked raises; null removes it. Thread-safe.
void installRaiseListener(RaiseListener listener);

// Tells the installed raise listener, if any, of a raise of `threadId`.
void announceCheckedRaise(int32_t threadId);

// Told when a catch block of the calling thread ends, while its exception is still the one
// being handled. Runs inside every catch block's end in the process: it must not throw.
using CatchEndListener = void (*)();

// Installs the listener of ending catch blocks; null removes it. Thread-safe.
void installCatchEndListener(CatchEndListener listener);

// Tells the installed catch-end listener, if any, that a catch block of the calling thread
// ends. With none installed it reads one word.
void announceCatchEnd();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_CAPTURE_SINK_H_
