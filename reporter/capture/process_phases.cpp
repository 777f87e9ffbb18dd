/*
 * Keeps the phase in one relaxed atomic and the shutdown listeners in a fixed table of atomic
 * slots; beginFinalisation sets the phase on every call but runs the listeners only once.
 */
#include "reporter/capture/process_phases.h"

#include <atomic>

namespace zentralog {

namespace {

// Constant-initialised, so it holds before any constructor runs.
std::atomic<ProcessPhase> g_phase{ProcessPhase::kMain};

std::atomic<void (*)()> g_finalisationListeners[kMaxFinalisationListeners] = {};
std::atomic<bool> g_finalisationBegun{false};

}  // namespace

bool addFinalisationListener(void (*listener)()) {
  for (std::atomic<void (*)()>& slot : g_finalisationListeners) {
    void (*empty)() = nullptr;
    // Claims the first empty slot atomically, so concurrent adders never share one; adding the
    // same listener twice takes two slots.
    if (slot.compare_exchange_strong(empty, listener)) {
      return true;
    }
  }
  return false;
}

void beginFinalisation() {
  setProcessPhase(ProcessPhase::kFinalisation);
  // Only the first caller gets false here and runs the listeners.
  if (g_finalisationBegun.exchange(true)) {
    return;
  }
  // Slots fill from index 0, so walking down runs the last added first.
  for (int i = kMaxFinalisationListeners - 1; i >= 0; --i) {
    if (void (*listener)() = g_finalisationListeners[i].load()) {
      listener();
    }
  }
}

void setProcessPhase(ProcessPhase phase) {
  g_phase.store(phase, std::memory_order_relaxed);
}

bool isInitialisationOrFinalisation() {
  return g_phase.load(std::memory_order_relaxed) != ProcessPhase::kMain;
}

}  // namespace zentralog
