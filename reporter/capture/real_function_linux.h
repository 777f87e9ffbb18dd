// Finding the definition that an interposing definition of the program hides.
#ifndef REPORTER_CAPTURE_REAL_FUNCTION_LINUX_H_
#define REPORTER_CAPTURE_REAL_FUNCTION_LINUX_H_

#include <dlfcn.h>

#include <atomic>

namespace zentralog {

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

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_REAL_FUNCTION_LINUX_H_
