// Filling a saved context from the context the kernel hands to a signal handler.
#ifndef PLATFORM_SAVED_CONTEXT_LINUX_H_
#define PLATFORM_SAVED_CONTEXT_LINUX_H_

#include <ucontext.h>

#include "platform/saved_context.h"

namespace platform {

// Copies the general registers of `uc` into `out` and sets its full flag.
// Signal-safe: no allocation, no locking.
void fillSavedContext(const ucontext_t& uc, SavedContext& out);

}  // namespace platform

#endif  // PLATFORM_SAVED_CONTEXT_LINUX_H_
