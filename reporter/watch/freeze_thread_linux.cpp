#include "reporter/watch/freeze_thread.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "reporter/config/current_options.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "reporter/threads/thread_registry.h"
#include "reporter/threads/thread_start_wrapper.h"
#include "reporter/threads/thread_suspend_linux.h"
#include "reporter/watch/gui_thread_ping.h"
#include "reporter/watch/watch_exceptions.h"
#include "reporter/watch/watch_report.h"

namespace zentralog {

namespace {

constexpr std::chrono::milliseconds kStep{50};
constexpr int kPausesAfterAnswer = 5;
// How long the main thread is given to stop.
constexpr std::chrono::milliseconds kSuspendTimeout{500};
// The most of the main thread's stack copied while it is stopped.
constexpr std::size_t kStackCopyBytes = 512 * 1024;

// The watcher whose thread is the calling thread, if any.
thread_local TFreezeThread* t_watcher = nullptr;

std::int64_t freezeLimitMs() {
  return static_cast<std::int64_t>(CurrentZentraLogOptions().FreezeSeconds()) * 1000;
}

}  // namespace

TFreezeThread::TFreezeThread(std::int32_t mainThreadId) : mainThreadId_(mainThreadId) {
  const ScopedReporterThreadCreation reporterThread;
  thread_ = std::thread([this] { run(); });
}

TFreezeThread::~TFreezeThread() {
  terminate();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TFreezeThread::pause(int steps) {
  for (int i = 0; i < steps && !terminated_.load(); ++i) {
    std::this_thread::sleep_for(kStep);
  }
}

bool TFreezeThread::waitForMainWindow() {
  while (!terminated_.load()) {
    const GuiAnswer answer = pingGuiThread(kStep);
    if (answer == GuiAnswer::kAnswered) {
      return true;
    }
    if (answer == GuiAnswer::kNoWindow) {
      pause(1);
    }
  }
  return false;
}

bool TFreezeThread::watchUntilFrozen() {
  using Clock = std::chrono::steady_clock;
  // Measured from the first call left without an answer: a watcher that a busy machine
  // wakes late still sees the whole time the GUI thread took.
  std::optional<Clock::time_point> unanswered;
  while (!terminated_.load()) {
    const Clock::time_point asked = Clock::now();
    if (pingGuiThread(kStep) == GuiAnswer::kNoAnswer) {
      if (!unanswered) {
        unanswered = asked;
      }
    } else {
      pause(kPausesAfterAnswer);
      unanswered.reset();
    }
    // A limit of 0 or less would count every moment as frozen: it reports nothing.
    const std::int64_t limit = freezeLimitMs();
    if (unanswered && limit > 0 && Clock::now() - *unanswered >= std::chrono::milliseconds(limit)) {
      return true;
    }
  }
  return false;
}

void TFreezeThread::reportFreeze() {
  TZentraThreadEntry main;
  if (!threadRegistry().find(mainThreadId_, main) || main.stackTop == 0) {
    return;
  }
  // Everything the report needs is allocated before the main thread stops: it may hold
  // the allocator's lock.
  std::vector<std::byte> stack(kStackCopyBytes);
  ThreadContextCapture target;
  target.threadId = mainThreadId_;
  std::size_t copied = 0;
  {
    const ScopedThreadSuspension suspension({&target, 1}, kSuspendTimeout);
    const std::uintptr_t rsp = target.context.rsp;
    if (target.stopped && rsp != 0 && rsp < main.stackTop) {
      copied = std::min<std::size_t>(main.stackTop - rsp, stack.size());
      std::memcpy(stack.data(), reinterpret_cast<const void*>(rsp), copied);
    }
  }
  if (!target.stopped || target.context.rip == 0 || target.context.rsp == 0 || copied == 0) {
    return;
  }
  stack.resize(copied);
  TExceptNotifyParams params;
  params.context = &target.context;
  params.threadId = mainThreadId_;
  params.stackLow = target.context.rsp;
  params.stackTop = main.stackTop;
  params.raiseStack = std::move(stack);
  const EFrozenApplication frozen(CurrentZentraLogOptions().Text(156));
  reportWatchException(frozen, typeid(EFrozenApplication), target.context.rip, std::move(params));
}

void TFreezeThread::run() {
  t_watcher = this;
  try {
    if (!waitForMainWindow()) {
      return;
    }
    while (!terminated_.load()) {
      if (watchUntilFrozen()) {
        reportFreeze();
      }
    }
  } catch (...) {
    // The watcher never raises: a failed look simply makes no report.
  }
}

namespace {

struct WatcherControl {
  std::mutex lock;
  std::unique_ptr<TFreezeThread> watcher;
};

// Never destroyed: the options may be switched while the process ends.
WatcherControl& watcherControl() {
  static WatcherControl* const control = new WatcherControl;
  return *control;
}

}  // namespace

void switchFreezeWatcher(bool run) {
  WatcherControl& control = watcherControl();
  if (t_watcher != nullptr) {
    // The watcher cannot wait for itself; it ends by itself and is freed by a later switch.
    if (!run) {
      t_watcher->terminate();
    }
    return;
  }
  const std::lock_guard<std::mutex> guard(control.lock);
  if (control.watcher && control.watcher->isTerminated()) {
    control.watcher.reset();
  }
  if (run && !control.watcher) {
    control.watcher = std::make_unique<TFreezeThread>(static_cast<std::int32_t>(getpid()));
  } else if (!run) {
    control.watcher.reset();
  }
}

}  // namespace zentralog
