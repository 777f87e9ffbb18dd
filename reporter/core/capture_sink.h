// The seam between the capture layer and the handling pipeline: what the capture layer
// hands over for an exception that needs the pipeline, and where it goes.
#ifndef REPORTER_CORE_CAPTURE_SINK_H_
#define REPORTER_CORE_CAPTURE_SINK_H_

#include <cstdint>
#include <typeinfo>

#include "reporter/core/handler_verdict.h"
#include "reporter/core/saved_context.h"

namespace zl {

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
  CaptureOrigin origin = CaptureOrigin::kRaise;
  // The thrown object and its type; null for a foreign (non-C++) exception.
  void* object = nullptr;
  const std::type_info* type = nullptr;
  // The raise address: the raising call instruction when `returnAddress` is set (it lies
  // 5 bytes before the return address), else the faulting or raising instruction.
  uintptr_t address = 0;
  bool returnAddress = false;
  CatchKind catchKind = CatchKind::kOrdinary;
  // Registers of the raising code (full for a fault), or null.
  const SavedContext* context = nullptr;
  // The raising thread's stack from the raise frame to its top; 0 when unknown.
  uintptr_t stackLow = 0;
  uintptr_t stackTop = 0;
  int32_t threadId = 0;
};

// Receives captured exceptions, on the thread that raised them, with that thread's raise
// guard set: an exception raised inside the sink is not captured again. The sink must
// not let an exception escape.
using CaptureSink = void (*)(const CapturedException& captured);

// Installs the receiver of captured exceptions; null removes it. Thread-safe.
void installCaptureSink(CaptureSink sink);

// Hands `captured` to the installed sink, if any.
void deliverCapturedException(const CapturedException& captured);

}  // namespace zl

#endif  // REPORTER_CORE_CAPTURE_SINK_H_
