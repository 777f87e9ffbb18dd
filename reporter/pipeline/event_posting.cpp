#include "reporter/pipeline/event_posting.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread_identity_linux.h"

namespace zentralog {

namespace {

std::atomic<std::int32_t> g_waitingThread{0};
std::atomic<const std::function<void()>*> g_slot{nullptr};
std::atomic<bool> g_eventsSkipped{false};
thread_local bool t_runningEvent = false;

void runSwallowing(const std::function<void()>& procedure) {
  const bool previous = t_runningEvent;
  t_runningEvent = true;
  try {
    procedure();
  } catch (...) {
  }
  t_runningEvent = previous;
}

}  // namespace

void setWaitingThread(std::int32_t threadId) {
  g_waitingThread.store(threadId, std::memory_order_release);
}

void setEventsSkipped(bool skipped) {
  g_eventsSkipped.store(skipped);
}

void RunEvent(const std::function<void()>& procedure) {
  if (g_eventsSkipped.load()) {
    return;
  }
  const std::int32_t waiting = g_waitingThread.load(std::memory_order_acquire);
  if (waiting == 0 || waiting == platform::currentThreadId()) {
    runSwallowing(procedure);
    return;
  }
  g_slot.store(&procedure, std::memory_order_release);
  while (g_slot.load(std::memory_order_acquire) != nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void runPostedEvent() {
  if (const std::function<void()>* procedure = g_slot.load(std::memory_order_acquire)) {
    runSwallowing(*procedure);
    g_slot.store(nullptr, std::memory_order_release);
  }
}

bool isRunningEvent() {
  return t_runningEvent;
}

}  // namespace zentralog
