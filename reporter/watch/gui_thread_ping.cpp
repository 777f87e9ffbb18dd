/*
 * Keeps the provider in an atomic function pointer, so a provider set on any thread is read by the
 * watcher without a lock.
 */
#include "reporter/watch/gui_thread_ping.h"

#include <atomic>

namespace zentralog {

namespace {

std::atomic<GuiThreadPing> g_ping{nullptr};

}  // namespace

void setGuiThreadPing(GuiThreadPing ping) {
  g_ping.store(ping);
}

GuiAnswer pingGuiThread(std::chrono::milliseconds wait) {
  const GuiThreadPing ping = g_ping.load();
  return ping != nullptr ? ping(wait) : GuiAnswer::kNoWindow;
}

}  // namespace zentralog
