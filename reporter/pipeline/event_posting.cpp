/*
 * Passes a procedure from any thread to the one waiting thread through a single atomic slot. The
 * slot holds a pointer to the caller's procedure. The poster blocks until the waiting thread has
 * run it and cleared the slot, so the pointed-to function outlives its use. A mutex and condition
 * variable cut the 10 ms polling waits short on both sides.
 */
#include "reporter/pipeline/event_posting.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_identity_linux.h"

namespace zentralog {

namespace {

std::atomic<std::int32_t> g_waitingThread{0};
std::atomic<const std::function<void()>*> g_slot{nullptr};
std::atomic<bool> g_eventsSkipped{false};
thread_local bool t_runningEvent = false;

// Wakes the waiting thread when a procedure is posted and the poster when it has run, so
// that neither waits out its whole 10 ms step.
std::mutex g_wakeLock;
std::condition_variable g_wake;

void wakeOtherSide() {
  { const std::lock_guard<std::mutex> guard(g_wakeLock); }
  g_wake.notify_all();
}

void runSwallowing(const std::function<void()>& procedure) {
  // The previous flag is restored, so an event run from inside another keeps the flag set.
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
  wakeOtherSide();
  std::unique_lock<std::mutex> guard(g_wakeLock);
  while (g_slot.load(std::memory_order_acquire) != nullptr) {
    g_wake.wait_for(guard, std::chrono::milliseconds(10));
  }
}

void waitForPostedEvent(std::chrono::milliseconds step) {
  std::unique_lock<std::mutex> guard(g_wakeLock);
  g_wake.wait_for(guard, step, [] { return g_slot.load(std::memory_order_acquire) != nullptr; });
}

void runPostedEvent() {
  if (const std::function<void()>* procedure = g_slot.load(std::memory_order_acquire)) {
    runSwallowing(*procedure);
    // The slot is cleared only after the procedure has returned, and that release is what lets the
    // poster continue.
    g_slot.store(nullptr, std::memory_order_release);
    wakeOtherSide();
  }
}

bool isRunningEvent() {
  return t_runningEvent;
}

}  // namespace zentralog
