// Typed look-up of a function in a library opened with dlopen.
#pragma once

#include <dlfcn.h>

namespace platform {

// Sets `function` to the symbol `name` of `library` (nullptr when the library is absent or
// lacks the symbol) and tells whether it was found.
template <typename Function>
bool bindLibraryFunction(void* library, const char* name, Function& function) {
  function = library == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace platform
