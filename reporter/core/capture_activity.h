// Whether the capture layer is active: while it is not, every interception only forwards.
#ifndef REPORTER_CORE_CAPTURE_ACTIVITY_H_
#define REPORTER_CORE_CAPTURE_ACTIVITY_H_

namespace zl {

// Signal-safe; thread-safe.
bool isCaptureActive();

// Turns capture on or off. Turning it on records the calling thread's stack bounds
// (allocates; not from a signal handler).
void setCaptureActive(bool active);

}  // namespace zl

#endif  // REPORTER_CORE_CAPTURE_ACTIVITY_H_
