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

// Adds `listener`, run once when the shutdown begins: on the thread that returns from `main`
// or calls `exit`, before any exit handler or static destructor runs, so that work of other
// threads that needs the process's objects can be waited for. Listeners run in the reverse
// order of their adding. False when the table of kMaxFinalisationListeners is full.
// Thread-safe.
bool addFinalisationListener(void (*listener)());

// Runs the listeners, the first time only. Called by the interceptions of the program entry
// and of `exit`.
void beginFinalisation();

inline constexpr int kMaxFinalisationListeners = 4;

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_PROCESS_PHASES_H_
