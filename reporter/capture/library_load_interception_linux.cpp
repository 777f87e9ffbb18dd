// The program's own definition of `dlopen`. Linked into the executable, it takes
// precedence over the C library's for every module that binds to the program's
// definitions. After each load it sends the new modules' import slots of the interposed
// functions to the program's definitions: a module opened with RTLD_DEEPBIND, or one whose
// lookup scope finds the runtime libraries first, would otherwise bypass them. The loader
// searches a name on the path of the code that calls it; forwarding from here, that would
// be the program, so the real dlopen is handed the file the caller's own path finds.
//
// This file must contain no throw expression (it names `__cxa_throw`).

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unwind.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/loaded_modules.h"
#include "reporter/capture/caller_library_search_linux.h"
#include "reporter/capture/frame_personality.h"
#include "reporter/capture/later_loaded_modules_linux.h"
#include "reporter/capture/real_function_linux.h"

namespace {

using LibraryOpen = void* (*)(const char*, int);

std::atomic<LibraryOpen> g_libraryOpen{nullptr};

// Loads nested in a load (the constructors of a loaded module, the attaching itself) are
// attached by the outermost one, after the loader has released its lock.
thread_local int t_loadDepth = 0;

class ScopedLoadDepth final {
 public:
  ScopedLoadDepth() { ++t_loadDepth; }
  ~ScopedLoadDepth() { --t_loadDepth; }
  ScopedLoadDepth(const ScopedLoadDepth&) = delete;
  ScopedLoadDepth& operator=(const ScopedLoadDepth&) = delete;

  bool outermost() const { return t_loadDepth == 1; }
};

// The program's definition of a function.
void* definition(auto* function) {
  return reinterpret_cast<void*>(function);
}

void attachLoadedModules() {
  const zentralog::InterposedFunction functions[] = {
      {"_Unwind_RaiseException", definition(&_Unwind_RaiseException)},
      {"__cxa_throw", definition(&__cxxabiv1::__cxa_throw)},
      {"__cxa_rethrow", definition(&__cxxabiv1::__cxa_rethrow)},
      {"pthread_create", definition(&pthread_create)},
      {"pthread_exit", definition(&pthread_exit)},
      {"dlopen", definition(&dlopen)},
      {"exit", definition(&exit)},
      {"__cxa_end_catch", definition(&__cxxabiv1::__cxa_end_catch)},
      {"__gxx_personality_v0", definition(&__gxx_personality_v0)},
  };
  zentralog::attachNewlyLoadedModules(functions);
}

// The file to hand the real dlopen: called from here, it would search the program's path
// instead of the caller's.
std::string fileForCaller(const char* file, std::uintptr_t caller) {
  try {
    return zentralog::libraryPathForCaller(file, caller);
  } catch (...) {
    return {};
  }
}

}  // namespace

extern "C" void* dlopen(const char* file, int mode) noexcept {
  const ScopedLoadDepth depth;
  const std::string path =
      fileForCaller(file, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
  const LibraryOpen realOpen = zentralog::realFunction(g_libraryOpen, "dlopen");
  const std::uint64_t loadsBefore = platform::moduleLoadCount();
  void* handle = realOpen(path.empty() ? file : path.c_str(), mode);
  if (platform::moduleLoadCount() != loadsBefore) {
    zentralog::noteModuleOpened();
  }
  if (handle != nullptr && depth.outermost()) {
    attachLoadedModules();
    // What the attaching asked the loader must not show as this call's error.
    dlerror();
  }
  return handle;
}
