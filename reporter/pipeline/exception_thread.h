// The thread that runs the pipeline for one exception while the capturing thread waits.
#ifndef REPORTER_PIPELINE_EXCEPTION_THREAD_H_
#define REPORTER_PIPELINE_EXCEPTION_THREAD_H_

#include <atomic>
#include <functional>
#include <thread>

namespace zentralog {

// Starts `body` at once on a reporter thread (never registered) of the highest priority the
// process may give; its result is taken when it ends. Raises std::system_error when no
// thread can be made.
class TExceptionThread final {
 public:
  explicit TExceptionThread(std::function<bool()> body);
  // Waits for the thread.
  ~TExceptionThread();
  TExceptionThread(const TExceptionThread&) = delete;
  TExceptionThread& operator=(const TExceptionThread&) = delete;

  bool running() const { return running_.load(std::memory_order_acquire); }
  // Waits for the end of the body and returns its result (true when it raised).
  bool waitFor();

 private:
  std::atomic<bool> running_{true};
  bool result_ = true;
  std::thread thread_;
};

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_EXCEPTION_THREAD_H_
