// Suspending real threads with the real-time signal and reading their registers.
#include "reporter/threads/thread_suspend_linux.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {

// Busy work with an external name, so that dladdr names the stopped instruction.
[[gnu::noinline]] void spinUntilStopped(std::atomic<uint64_t>& counter,
                                        const std::atomic<bool>& stop) {
  // Relaxed order is enough here. The counter is read only to see whether it moves, and the stop
  // flag need only be seen eventually.
  while (!stop.load(std::memory_order_relaxed)) {
    counter.fetch_add(1, std::memory_order_relaxed);
  }
}

namespace {

constexpr auto kTimeout = std::chrono::seconds(10);

std::string symbolAt(uint64_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
    return "?";
  }
  return info.dli_sname;
}

// Threads spinning in spinUntilStopped, stopped and joined at the end of the scope.
class SpinningThreads {
 public:
  // The counters and ids are sized before any thread starts, so each thread writes only its own
  // slot and the vectors never grow.
  explicit SpinningThreads(size_t count) : counters_(count), ids_(count) {
    for (size_t i = 0; i < count; ++i) {
      threads_.emplace_back([this, i] {
        ids_[i] = platform::currentThreadId();
        spinUntilStopped(counters_[i], stop_);
      });
    }
    // A thread that has counted is inside the loop.
    for (auto& counter : counters_) {
      while (counter.load() == 0) {
        std::this_thread::yield();
      }
    }
  }
  // Setting stop_ ends every loop, and each join waits until its thread has left.
  ~SpinningThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  int32_t id(size_t i) const { return ids_[i]; }
  uint64_t count(size_t i) const { return counters_[i].load(); }

 private:
  // One counter and one id per thread, indexed by the thread's position.
  std::vector<std::atomic<uint64_t>> counters_;
  std::vector<std::atomic<int32_t>> ids_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

class ThreadSuspensionTest : public testing::Test {
 protected:
  // Installs the suspension signal handling and turns capture on. The spinning threads created
  // afterwards are then registered, and their stack bounds can be checked.
  void SetUp() override {
    ASSERT_TRUE(installThreadSuspension());
    setCaptureActive(true);
  }
  void TearDown() override { setCaptureActive(false); }
};

TEST_F(ThreadSuspensionTest, StopsEightBusyThreadsAndReadsTheirContexts) {
  constexpr size_t kThreads = 8;
  SpinningThreads spinning(kThreads);
  std::array<ThreadContextCapture, kThreads> targets;
  for (size_t i = 0; i < kThreads; ++i) {
    targets[i].threadId = spinning.id(i);
  }
  std::array<uint64_t, kThreads> counts{};
  std::array<uint64_t, kThreads> countsLater{};
  size_t stopped = 0;
  {
    // Keeps every target suspended until the end of this block, giving up on a thread after
    // kTimeout.
    ScopedThreadSuspension suspension(targets, kTimeout);
    stopped = suspension.stoppedCount();
    // Nothing allocates or locks in here: the targets are stopped.
    for (size_t i = 0; i < kThreads; ++i) {
      // Reads atomics only, with no allocation or locking, because a stopped thread might hold a
      // lock.
      counts[i] = spinning.count(i);
    }
    // 20 ms, during which any thread still running would add to its counter.
    usleep(20 * 1000);
    for (size_t i = 0; i < kThreads; ++i) {
      countsLater[i] = spinning.count(i);
    }
  }
  EXPECT_EQ(stopped, kThreads);
  EXPECT_EQ(countsLater, counts) << "a stopped thread went on counting";
  for (size_t i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    const ThreadContextCapture& target = targets[i];
    ASSERT_TRUE(target.stopped);
    EXPECT_TRUE(target.context.full);
    // The stopped instruction lies in spinUntilStopped, named by its mangled symbol.
    EXPECT_EQ(symbolAt(target.context.rip),
              "_ZN9zentralog16spinUntilStoppedERSt6atomicImERKS0_IbE");
    TZentraThreadEntry entry;
    ASSERT_TRUE(threadRegistry().find(target.threadId, entry));
    // The saved stack pointer lies within the thread's registered stack bounds.
    EXPECT_GE(target.context.rsp, entry.stackLow);
    EXPECT_LT(target.context.rsp, entry.stackTop);
  }
  // Released threads count again.
  for (size_t i = 0; i < kThreads; ++i) {
    // Waits until each counter moves past its frozen value.
    while (spinning.count(i) == countsLater[i]) {
      std::this_thread::yield();
    }
  }
}

TEST_F(ThreadSuspensionTest, ThreadBlockingTheSignalIsLeftAloneAndStopsLater) {
  std::atomic<int32_t> threadId{0};
  std::atomic<int> phase{0};
  std::thread blocking([&] {
    sigset_t all;
    sigfillset(&all);
    // Blocks every signal, the suspension signal included, so this thread cannot be stopped for
    // now.
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    threadId = platform::currentThreadId();
    while (phase.load() == 0) {
      std::this_thread::yield();
    }
    // The late signal of the timed-out request arrives here and must return at once.
    pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
    phase = 2;
    while (phase.load() == 2) {
      std::this_thread::yield();
    }
  });
  while (threadId.load() == 0) {
    std::this_thread::yield();
  }
  std::array<ThreadContextCapture, 2> targets;
  targets[0].threadId = threadId;
  // The caller is among the targets: it must be skipped rather than stop itself.
  targets[1].threadId = platform::currentThreadId();
  {
    // Kept short, at 50 ms, because neither target can stop.
    ScopedThreadSuspension suspension(targets, std::chrono::milliseconds(50));
    EXPECT_EQ(suspension.stoppedCount(), 0u);
  }
  EXPECT_FALSE(targets[0].stopped);
  EXPECT_FALSE(targets[1].stopped) << "the caller stopped itself";

  // Lets the blocking thread unblock signals; its reaching phase 2 shows it came through the late
  // signal.
  phase = 1;
  while (phase.load() != 2) {
    std::this_thread::yield();
  }
  {
    // Only the first target this time, now that the thread accepts the signal.
    ScopedThreadSuspension suspension{std::span<ThreadContextCapture>(targets).first(1), kTimeout};
    EXPECT_EQ(suspension.stoppedCount(), 1u);
  }
  EXPECT_TRUE(targets[0].stopped);
  // Ends the thread's last loop so it can be joined.
  phase = 3;
  blocking.join();
}

}  // namespace
}  // namespace zentralog
