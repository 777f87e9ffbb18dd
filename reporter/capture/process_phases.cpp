#include "reporter/capture/process_phases.h"

#include <atomic>

namespace zentralog {

namespace {

// Constant-initialised, so it holds before any constructor runs.
std::atomic<ProcessPhase> g_phase{ProcessPhase::kMain};

}  // namespace

void setProcessPhase(ProcessPhase phase) {
  g_phase.store(phase, std::memory_order_relaxed);
}

bool isInitialisationOrFinalisation() {
  return g_phase.load(std::memory_order_relaxed) != ProcessPhase::kMain;
}

}  // namespace zentralog
