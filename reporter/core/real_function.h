// Finding the definition that an interposing definition of the program hides.
#ifndef REPORTER_CORE_REAL_FUNCTION_H_
#define REPORTER_CORE_REAL_FUNCTION_H_

#include <dlfcn.h>

#include <atomic>

namespace zl {

// The next definition of `name` after the program's own, resolved on first use and kept
// in `slot`. Racing resolutions store the same value. Null when there is none.
template <typename Function>
Function realFunction(std::atomic<Function>& slot, const char* name) {
  Function function = slot.load(std::memory_order_acquire);
  if (function == nullptr) {
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    slot.store(function, std::memory_order_release);
  }
  return function;
}

}  // namespace zl

#endif  // REPORTER_CORE_REAL_FUNCTION_H_
