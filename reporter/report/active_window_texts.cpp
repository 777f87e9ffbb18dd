#include "reporter/report/active_window_texts.h"

#include <atomic>

namespace zentralog {

namespace {

// Constant-initialised, so a provider registered by another file's static constructor is
// never overwritten by this file's initialisation.
constinit std::atomic<ActiveWindowTextsProvider> g_provider{nullptr};

}  // namespace

void setActiveWindowTextsProvider(ActiveWindowTextsProvider provider) {
  g_provider.store(provider, std::memory_order_release);
}

ActiveWindowTexts readActiveWindowTexts() {
  const ActiveWindowTextsProvider provider = g_provider.load(std::memory_order_acquire);
  return provider == nullptr ? ActiveWindowTexts{} : provider();
}

}  // namespace zentralog
