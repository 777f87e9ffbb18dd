/*
 * Keeps one process-wide flag that every interception reads; turning it on first records the
 * calling thread's stack bounds, then publishes the flag.
 */
#include "reporter/capture/capture_activity.h"

#include <atomic>

#include "reporter/capture/capture_thread_state.h"

namespace zentralog {

namespace {

std::atomic<bool> g_active{false};

}  // namespace

bool isCaptureActive() {
  return g_active.load(std::memory_order_acquire);
}

void setCaptureActive(bool active) {
  if (active) {
    recordCurrentStackBounds();
  }
  g_active.store(active, std::memory_order_release);
}

}  // namespace zentralog
