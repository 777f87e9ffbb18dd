// The guard every thread body runs in: what escapes a body is reported before it goes on.
#ifndef REPORTER_CAPTURE_THREAD_BODY_GUARD_H_
#define REPORTER_CAPTURE_THREAD_BODY_GUARD_H_

// Runs a thread body, `routine(argument)`, and returns its result. An exception escaping it
// is handed to the capture sink, unless this guard already handed that same exception over
// on its way out through an inner body, and is raised again (a forced unwind passes
// untouched). The raise-time check recognises this function's catch-all by its address:
// an exception that only it catches escapes a thread body.
extern "C" void* zlGuardedThreadBody(void* (*routine)(void*), void* argument);

#endif  // REPORTER_CAPTURE_THREAD_BODY_GUARD_H_
