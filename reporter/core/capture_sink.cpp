/*
 * One atomic pointer holds the sink; delivery loads it with acquire, pairing with the release
 * store, and calls it only when it is not null.
 */
#include "reporter/core/capture_sink.h"

#include <atomic>

namespace zl {

namespace {

std::atomic<CaptureSink> g_sink{nullptr};

}  // namespace

void installCaptureSink(CaptureSink sink) {
  g_sink.store(sink, std::memory_order_release);
}

void deliverCapturedException(const CapturedException& captured) {
  if (CaptureSink sink = g_sink.load(std::memory_order_acquire)) {
    sink(captured);
  }
}

}  // namespace zl
