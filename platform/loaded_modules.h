// The ELF objects loaded into this process.
#ifndef PLATFORM_LOADED_MODULES_H_
#define PLATFORM_LOADED_MODULES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct LoadedModule {
  // Load bias plus the page-aligned address of the lowest load segment: where the module's
  // first byte is mapped.
  std::uintptr_t handle = 0;
  // One past the highest byte of its load segments.
  std::uintptr_t end = 0;
  // Full path; for the main program the resolved path of the executable.
  std::string fileName;
  bool isMainProgram = false;
};

// The resolved path of the running executable; empty when the system cannot tell.
std::string mainProgramPath();

// Every loaded object with a file name, in the loader's order (main program first). Takes
// the loader's lock: not for signal handlers or while other threads are stopped.
std::vector<LoadedModule> enumerateLoadedModules();

// How many objects the loader has mapped since the process started, those it mapped with
// the program included; it grows with every load. Takes the loader's lock: not for signal
// handlers or while other threads are stopped.
std::uint64_t moduleLoadCount();

// A loader handle of a module that is already loaded, for looking up its exports; it
// never loads anything. Empty when the module is not loaded.
class ScopedLoadedModuleHandle final {
 public:
  explicit ScopedLoadedModuleHandle(const std::string& fileName);
  ~ScopedLoadedModuleHandle();
  ScopedLoadedModuleHandle(const ScopedLoadedModuleHandle&) = delete;
  ScopedLoadedModuleHandle& operator=(const ScopedLoadedModuleHandle&) = delete;

  void* get() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

}  // namespace platform

#endif  // PLATFORM_LOADED_MODULES_H_
