// The freeze watcher: a reporter thread that asks the GUI thread for an answer at short
// intervals and reports the main thread's state as EFrozenApplication when none came for
// `FreezeSeconds`.
#ifndef REPORTER_WATCH_FREEZE_THREAD_H_
#define REPORTER_WATCH_FREEZE_THREAD_H_

#include <atomic>
#include <cstdint>
#include <thread>

namespace zentralog {

class TFreezeThread final {
 public:
  // Starts the thread as a reporter thread (never registered, its body never wrapped).
  // `mainThreadId` is the thread whose GUI answers are watched and whose state is reported.
  explicit TFreezeThread(std::int32_t mainThreadId);
  // Stops the thread and waits for it (a report in progress is finished first).
  ~TFreezeThread();
  TFreezeThread(const TFreezeThread&) = delete;
  TFreezeThread& operator=(const TFreezeThread&) = delete;

  // Asks the thread to end at its next check (within about 50 ms).
  void terminate() { terminated_.store(true); }
  bool isTerminated() const { return terminated_.load(); }

 private:
  void run();
  // Step 1: waits until the GUI thread answers with a main window shown; false when
  // terminated first.
  bool waitForMainWindow();
  // Step 2: counts the time without an answer; true when it reached FreezeSeconds.
  bool watchUntilFrozen();
  // Sleeps `steps` times 50 ms, stopping early when terminated.
  void pause(int steps);
  // Step 3: the main thread stopped, its registers and stack read, and the freeze reported
  // after it runs again.
  void reportFreeze();

  const std::int32_t mainThreadId_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

// Starts the watcher when `run` and none runs, stops it otherwise; what the options'
// `HandlingEnabled` and `FreezeDetection` setters call. Thread-safe; a call from the
// watcher's own thread (an event handler of a freeze report) only asks it to end.
void switchFreezeWatcher(bool run);

}  // namespace zentralog

#endif  // REPORTER_WATCH_FREEZE_THREAD_H_
