// The program's own definitions of the C library's program entry and of `exit`, which
// mark where the process is in its life. Linked into the executable, the entry is called
// by the start-up code before any constructor of the executable runs: it marks the
// initialisation phase and hands the C library a stand-in for `main` that marks the
// phase of `main` on entry and begins the finalisation when `main` returns. `exit` begins
// it before the exit handlers and static destructors run. Both
// forward to the C library's definitions, found with dlsym(RTLD_NEXT).

#include <atomic>
#include <cstdlib>

#include "reporter/capture/process_phases.h"
#include "reporter/capture/real_function_linux.h"

namespace {

using MainFunction = int (*)(int, char**, char**);
using ProgramEntry = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
using ExitFunction = void (*)(int);

std::atomic<ProgramEntry> g_programEntry{nullptr};
std::atomic<ExitFunction> g_exit{nullptr};

// Set once, before any other thread exists.
MainFunction g_main = nullptr;

int enterMain(int argc, char** argv, char** environment) {
  zentralog::setProcessPhase(zentralog::ProcessPhase::kMain);
  const int status = g_main(argc, argv, environment);
  zentralog::beginFinalisation();
  return status;
}

}  // namespace

extern "C" {

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
  zentralog::setProcessPhase(zentralog::ProcessPhase::kInitialisation);
  g_main = main;
  return zentralog::realFunction(g_programEntry, "__libc_start_main")(&enterMain, argc, argv, init,
                                                                      fini, loaderFini, stackEnd);
}

void exit(int status) noexcept {
  zentralog::beginFinalisation();
  zentralog::realFunction(g_exit, "exit")(status);
  __builtin_unreachable();
}

}  // extern "C"
