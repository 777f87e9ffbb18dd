// What the raise-time check concludes about the handlers that will see an exception.
#ifndef REPORTER_CAPTURE_HANDLER_VERDICT_H_
#define REPORTER_CAPTURE_HANDLER_VERDICT_H_

#include <cstdint>

namespace zentralog {

// The kind of catch that travels with a captured exception to the pipeline.
enum class CatchKind : uint8_t {
  kOrdinary = 0,
  // Converted into a result code by an entry point that turns exceptions into codes.
  kSafecall = 1,
  // Caught only by the catch-all of the thread body guard.
  kThreadCatchAll = 2,
};

// The kind of one handler frame.
enum class HandlerFrameKind : uint8_t {
  kNone = 0,
  kCatchAll = 1,
  kCatchByClass = 2,
  kSafecall = 3,
};

// The verdict on one raise.
struct HandlerVerdict {
  // A frame of the application will catch the exception.
  bool handled = false;
  CatchKind catchKind = CatchKind::kOrdinary;
  // Catching frames found: 0 or 1, as the walk stops at the first one, except while the
  // process starts up or shuts down.
  uint32_t catchingFrames = 0;
  HandlerFrameKind firstKind = HandlerFrameKind::kNone;
  // The stack position of the frame that takes the exception (its stack pointer at the
  // call the exception came out of): the frames below it are unwound before its handler
  // runs, the frames from there up stay in place while it runs. 0 when not known.
  uintptr_t handlerFrame = 0;
};

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_HANDLER_VERDICT_H_
