/*
 * Holds three process-wide function pointers, each stored and loaded atomically, so a receiver can
 * be swapped or removed while other threads raise or end catch blocks.
 */
#include "reporter/capture/capture_sink.h"

#include <atomic>

namespace zentralog {

namespace {

std::atomic<CaptureSink> g_sink{nullptr};
std::atomic<RaiseListener> g_raiseListener{nullptr};
std::atomic<CatchEndListener> g_catchEndListener{nullptr};

}  // namespace

void installCaptureSink(CaptureSink sink) {
  g_sink.store(sink, std::memory_order_release);
}

void deliverCapturedException(const CapturedException& captured) {
  // The pointer is loaded once into a local, so a removal between the test and the call cannot
  // lead to a call through null.
  if (CaptureSink sink = g_sink.load(std::memory_order_acquire)) {
    sink(captured);
  }
}

void installRaiseListener(RaiseListener listener) {
  g_raiseListener.store(listener, std::memory_order_release);
}

void announceCheckedRaise(int32_t threadId) {
  if (RaiseListener listener = g_raiseListener.load(std::memory_order_acquire)) {
    listener(threadId);
  }
}

void installCatchEndListener(CatchEndListener listener) {
  g_catchEndListener.store(listener, std::memory_order_release);
}

void announceCatchEnd() {
  if (CatchEndListener listener = g_catchEndListener.load(std::memory_order_acquire)) {
    listener();
  }
}

}  // namespace zentralog
