// Whether the capture layer is active: while it is not, every interception only forwards.
#ifndef REPORTER_CAPTURE_CAPTURE_ACTIVITY_H_
#define REPORTER_CAPTURE_CAPTURE_ACTIVITY_H_

namespace zentralog {

// Signal-safe; thread-safe.
bool isCaptureActive();

// Turns capture on or off. Turning it on records the calling thread's stack bounds
// (allocates; not from a signal handler).
void setCaptureActive(bool active);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_CAPTURE_ACTIVITY_H_
