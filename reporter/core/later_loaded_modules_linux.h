// Giving the modules that are loaded after start-up the interceptions that the program's
// own definitions give every module loaded with it.
#ifndef REPORTER_CORE_LATER_LOADED_MODULES_LINUX_H_
#define REPORTER_CORE_LATER_LOADED_MODULES_LINUX_H_

#include <cstddef>
#include <span>
#include <vector>

#include "platform/loaded_modules.h"

namespace zl {

// A definition of the program that takes the place of a shared library's function of
// the same name and forwards to it. A program without its own definition names the
// library's function, which is then left alone.
struct InterposedFunction {
  const char* name;
  void* definition;
};

// The modules of the process's main link-map namespace, other than the main program, that
// are loaded now and were not returned by an earlier call. A module unloaded since is
// forgotten, so a file loaded again is new again. Thread-safe; takes the loader's lock
// (not from a signal handler, nor while other threads are stopped), and calls dlopen.
std::vector<platform::LoadedModule> takeNewlyLoadedModules();

// Points the import slots of `module` that lead to the function a definition of
// `functions` forwards to (the next definition after the program's) at that definition.
// A slot the lazy binder has not resolved yet (it still leads into `module`) counts when
// its symbol's version requirement names the file of that next definition. A slot that
// leads anywhere else, the module's own definition for instance, is left alone. The
// number of slots patched.
size_t redirectToInterposers(const platform::LoadedModule& module,
                             std::span<const InterposedFunction> functions);

// For every newly loaded module: redirects its slots to `functions` and adds the ranges
// of the registered result-code sections it holds. Does nothing while capture is
// inactive, so that the modules loaded meanwhile are taken at the next call after capture
// starts. Never raises.
void attachNewlyLoadedModules(std::span<const InterposedFunction> functions);

}  // namespace zl

#endif  // REPORTER_CORE_LATER_LOADED_MODULES_LINUX_H_
