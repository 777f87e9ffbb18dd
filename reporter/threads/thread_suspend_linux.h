// Stopping other threads of the process and reading their registers.
#ifndef REPORTER_THREADS_THREAD_SUSPEND_LINUX_H_
#define REPORTER_THREADS_THREAD_SUSPEND_LINUX_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/saved_context.h"

namespace zentralog {

// One thread to stop, and what was read from it.
struct ThreadContextCapture {
  int32_t threadId = 0;
  // Set when the thread stopped in time; `context` is then its full register context at
  // the moment the suspension signal arrived.
  bool stopped = false;
  platform::SavedContext context;
};

// Installs the handler of the suspension signal. Idempotent; false when sigaction fails.
[[nodiscard]] bool installThreadSuspension();

// Stops the threads named in `targets` for its lifetime and fills their contexts. Each
// target gets a real-time signal carrying a request generation number; its handler saves
// the context, reports "stopped" and waits on a futex until released. A thread that does
// not stop within `timeout` (it blocks the signal, or is gone) is left alone and stays
// unmarked, and its late signal finds the request over and returns at once. The calling
// thread is never stopped. Suspensions are serialised process-wide: a second one waits
// until the first has resumed its threads.
//
// While the targets are stopped the caller must not allocate, lock anything a target may
// hold, or call into the dynamic loader: the targets may hold those locks. Copy what is
// needed from `targets`, destroy this object, then symbolise.
class ScopedThreadSuspension final {
 public:
  static constexpr size_t kMaxThreads = 256;

  // Only the first kMaxThreads targets are considered.
  ScopedThreadSuspension(std::span<ThreadContextCapture> targets,
                         std::chrono::milliseconds timeout);
  // Releases every stopped thread and waits until each has left its handler.
  ~ScopedThreadSuspension();
  ScopedThreadSuspension(const ScopedThreadSuspension&) = delete;
  ScopedThreadSuspension& operator=(const ScopedThreadSuspension&) = delete;

  size_t stoppedCount() const { return stopped_; }

 private:
  std::span<ThreadContextCapture> targets_;
  size_t stopped_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_THREADS_THREAD_SUSPEND_LINUX_H_
