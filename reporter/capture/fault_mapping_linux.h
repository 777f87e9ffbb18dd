// Turning processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) into C++ exceptions thrown
// from the faulting instruction.
#ifndef REPORTER_CAPTURE_FAULT_MAPPING_LINUX_H_
#define REPORTER_CAPTURE_FAULT_MAPPING_LINUX_H_

#include <signal.h>

namespace zentralog {

// Installs the fault handler for the four signals (keeping the previous actions) and
// gives the calling thread an alternate signal stack; threads started through the
// thread interception get their own. Idempotent. False when a handler could not be
// installed (errno tells why); the previous actions are then back in place.
//
// While capture is active, a fault with a known faulting instruction saves the thread's
// registers into its saved context, records the fault stack position and throws the
// matching EExternal descendant. A fault that cannot be thrown safely (inside the memory
// allocator, in code without unwind tables, during the raise-time check, in reporter code
// that holds its locks, or during the fault handling itself) writes one line to stderr and ends the
// process with exit code 1. While capture is inactive, and for these signals sent by a process, the
// signal goes to the action that was installed before.
[[nodiscard]] bool installFaultMapping();

// Restores the actions that installFaultMapping replaced.
void removeFaultMapping();

// The fault handler itself, exposed so that tests can drive it with a made-up context.
// Signal handler; never returns normally while capture is active.
void handleFault(int signalNumber, siginfo_t* info, void* context);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_FAULT_MAPPING_LINUX_H_
