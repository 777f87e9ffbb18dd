/*
 * Runs one handling's body on its own thread at raised priority: the constructor starts it,
 * running() polls the flag stored with release order, and waitFor() or the destructor joins it, so
 * result_ is read only after the join.
 */
#include "reporter/pipeline/exception_thread.h"

#include <sys/resource.h>

#include "platform/thread_identity_linux.h"
#include "reporter/threads/thread_start_wrapper.h"

namespace zentralog {

TExceptionThread::TExceptionThread(std::function<bool()> body) {
  const ScopedReporterThreadCreation reporterThread;
  thread_ = std::thread([this, body = std::move(body)] {
    // Refused without the right to raise priorities: the thread then keeps its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(platform::currentThreadId()), -19);
    try {
      result_ = body();
    } catch (...) {
      result_ = true;
    }
    running_.store(false, std::memory_order_release);
  });
}

TExceptionThread::~TExceptionThread() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

bool TExceptionThread::waitFor() {
  thread_.join();
  return result_;
}

}  // namespace zentralog
