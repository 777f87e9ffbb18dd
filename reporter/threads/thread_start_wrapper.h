// Registering threads as they start, and watching what escapes their bodies.
#ifndef REPORTER_THREADS_THREAD_START_WRAPPER_H_
#define REPORTER_THREADS_THREAD_START_WRAPPER_H_

#include <pthread.h>

#include <cstdint>

namespace zentralog {

using ThreadCreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The thread creation as the interposed `pthread_create`, called from `caller` (its return
// address), performs it. While capture is active and the caller is not creating a reporter
// thread, the new thread starts in zlThreadStartWrapper with a copy of the caller's stack,
// and a thread-class thread also gets its thread object, class and wrapped body recorded
// (thread_class_hook_linux.h); otherwise `create` is called unchanged. Returns what
// `create` returns.
int interceptThreadCreation(ThreadCreateFunction create, uintptr_t caller, pthread_t* thread,
                            const pthread_attr_t* attributes, void* (*routine)(void*),
                            void* argument);

// Removes the calling thread from the registry before `pthread_exit` ends it.
void noteThreadExit();

// Registers the calling thread (the main thread at start-up, or a thread that started
// before capture was active), with its stack bounds and no creator.
void registerCurrentThread();

// While alive, threads that the calling thread creates are reporter threads: they are
// neither wrapped nor registered.
class ScopedReporterThreadCreation final {
 public:
  ScopedReporterThreadCreation();
  ~ScopedReporterThreadCreation();
  ScopedReporterThreadCreation(const ScopedReporterThreadCreation&) = delete;
  ScopedReporterThreadCreation& operator=(const ScopedReporterThreadCreation&) = delete;

 private:
  bool previous_;
};

}  // namespace zentralog

// The start routine of every wrapped thread: registers the thread, gives it an alternate
// signal stack and runs the real routine through zlGuardedThreadBody
// (reporter/capture/thread_body_guard.h).
extern "C" void* zlThreadStartWrapper(void* startBlock);

#endif  // REPORTER_THREADS_THREAD_START_WRAPPER_H_
