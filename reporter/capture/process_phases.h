// Where the process is in its life: starting up (static initialisation, before `main` is
// entered), running `main`, or shutting down (after `main` returned or `exit` was called).
// The raise-time check counts every catching frame while starting up or shutting down.
#ifndef REPORTER_CAPTURE_PROCESS_PHASES_H_
#define REPORTER_CAPTURE_PROCESS_PHASES_H_

#include <cstdint>

namespace zentralog {

enum class ProcessPhase : uint8_t {
  // `main` runs, or nothing tells the phase (the program entry is not intercepted).
  kMain = 0,
  kInitialisation = 1,
  kFinalisation = 2,
};

// Set by the interceptions of the program entry and of `exit`. Signal-safe; thread-safe.
void setProcessPhase(ProcessPhase phase);

// True while starting up or shutting down. Signal-safe; one relaxed load.
bool isInitialisationOrFinalisation();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_PROCESS_PHASES_H_
