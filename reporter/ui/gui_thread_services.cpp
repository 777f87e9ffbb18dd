/*
 * Keeps the registered services in one atomic pointer: the release store and acquire load make the
 * table's contents visible to any thread that reads the pointer, without a lock.
 */
#include "reporter/ui/gui_thread_services.h"

#include <atomic>

namespace zentralog {

namespace {

std::atomic<const TGuiThreadServices*> g_services{nullptr};

}  // namespace

void setGuiThreadServices(const TGuiThreadServices* services) {
  g_services.store(services, std::memory_order_release);
}

const TGuiThreadServices* guiThreadServices() {
  return g_services.load(std::memory_order_acquire);
}

}  // namespace zentralog
