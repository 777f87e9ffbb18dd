// Filling a saved context from the context the kernel hands to a signal handler.
#ifndef REPORTER_CORE_SAVED_CONTEXT_LINUX_H_
#define REPORTER_CORE_SAVED_CONTEXT_LINUX_H_

#include <ucontext.h>

#include "reporter/core/saved_context.h"

namespace zl {

// Copies the general registers of `uc` into `out` and sets its full flag.
// Signal-safe: no allocation, no locking.
void fillSavedContext(const ucontext_t& uc, SavedContext& out);

}  // namespace zl

#endif  // REPORTER_CORE_SAVED_CONTEXT_LINUX_H_
