// Giving the modules that are loaded after start-up the interceptions that the program's
// own definitions give every module loaded with it.
#ifndef REPORTER_CAPTURE_LATER_LOADED_MODULES_LINUX_H_
#define REPORTER_CAPTURE_LATER_LOADED_MODULES_LINUX_H_

#include <cstddef>
#include <span>

namespace zentralog {

// A definition of the program that takes the place of a shared library's function of
// the same name and forwards to it. A program without its own definition names the
// library's function, which is then left alone.
struct InterposedFunction {
  const char* name;
  void* definition;
};

// For every module loaded since the last call: points its import slots of `functions`
// (and its plain data pointers to them) that lead to the function a definition forwards
// to at the definition, and adds the
// ranges of the registered result-code sections it holds; the ranges of modules unloaded
// since are removed first. Only modules of the main link-map namespace are touched: one
// of another namespace has its own copies of the libraries. Does nothing while capture is
// inactive, so that the modules loaded meanwhile are taken at the next call after capture
// starts. Thread-safe; calls dlopen and takes the loader's lock (not from a signal
// handler, nor while other threads are stopped). Never raises.
void attachNewlyLoadedModules(std::span<const InterposedFunction> functions);

// Records that a call of dlopen has loaded a module. Thread-safe.
void noteModuleOpened();

// Counts every module loaded now as attached already, without reading its import slots,
// unless a module has been opened (noteModuleOpened) before: every module was then mapped by
// the loader with the program, whose lookup finds the program's definitions first, so
// there is nothing to redirect; the registered result-code sections of loaded modules are
// added when a section is registered. Call it once, as capture starts. False when it did
// nothing. Takes the loader's lock; never raises.
bool markModulesLoadedWithProgram();

// Adds replacements that every later call of attachNewlyLoadedModules applies as well, for
// parts of the reporter that install themselves at start-up. `functions` must outlive the
// process (a static table); at most 16 are kept, further ones are ignored. Not thread-safe
// against a concurrent load: call it at start-up.
void addLaterInterposedFunctions(std::span<const InterposedFunction> functions);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_LATER_LOADED_MODULES_LINUX_H_
