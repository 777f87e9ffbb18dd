#include "reporter/core/later_loaded_modules_linux.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/import_slots.h"
#include "platform/loaded_modules.h"
#include "platform/readable_memory.h"
#include "reporter/config/ascii_case.h"
#include "reporter/core/capture_activity.h"
#include "reporter/core/patch_memory.h"
#include "reporter/core/result_code_sections.h"

namespace zl {

namespace {

struct SeenModules {
  std::mutex lock;
  std::vector<platform::LoadedModule> modules;
};

// Never destroyed: modules may be loaded while static objects are destroyed.
SeenModules& seenModules() {
  static SeenModules* const seen = new SeenModules;
  return *seen;
}

bool sameModule(const platform::LoadedModule& a, const platform::LoadedModule& b) {
  return a.handle == b.handle && a.end == b.end && a.fileName == b.fileName;
}

// Whether the loader's object of that name in the program's namespace is `module`: a
// module of another namespace (dlmopen) has its own copies of the libraries our
// definitions forward to, and must not be sent to ours.
bool isInMainNamespace(const platform::LoadedModule& module) {
  const platform::ScopedLoadedModuleHandle handle(module.fileName);
  link_map* map = nullptr;
  if (handle.get() == nullptr || dlinfo(handle.get(), RTLD_DI_LINKMAP, &map) != 0 ||
      map == nullptr) {
    return false;
  }
  const auto dynamic = reinterpret_cast<std::uintptr_t>(map->l_ld);
  return dynamic >= module.handle && dynamic < module.end;
}

std::string_view baseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// What a definition of the program forwards to: the next definition of its name, and the
// file that holds it.
struct ForwardTarget {
  std::uintptr_t address = 0;
  std::string fileName;
};

ForwardTarget forwardTargetOf(const char* name) {
  ForwardTarget target;
  void* next = dlsym(RTLD_NEXT, name);
  Dl_info info;
  if (next != nullptr && dladdr(next, &info) != 0 && info.dli_fname != nullptr) {
    target.address = reinterpret_cast<std::uintptr_t>(next);
    target.fileName = baseName(info.dli_fname);
  }
  return target;
}

// The modules of `loaded` (all loaded modules) in the process's main link-map namespace,
// other than the main program, that no earlier call returned. A module missing from
// `loaded` is forgotten, so a file loaded again is new again. Thread-safe; calls dlopen
// (not from a signal handler, nor while other threads are stopped).
std::vector<platform::LoadedModule> takeNewlyLoadedModules(
    std::span<const platform::LoadedModule> loaded) {
  SeenModules& seen = seenModules();
  const std::lock_guard<std::mutex> guard(seen.lock);
  std::erase_if(seen.modules, [loaded](const platform::LoadedModule& old) {
    return std::none_of(loaded.begin(), loaded.end(),
                        [&old](const platform::LoadedModule& now) { return sameModule(old, now); });
  });
  std::vector<platform::LoadedModule> fresh;
  for (const platform::LoadedModule& module : loaded) {
    if (module.isMainProgram || std::any_of(seen.modules.begin(), seen.modules.end(),
                                            [&module](const platform::LoadedModule& old) {
                                              return sameModule(old, module);
                                            })) {
      continue;
    }
    seen.modules.push_back(module);
    if (isInMainNamespace(module)) {
      fresh.push_back(module);
    }
  }
  return fresh;
}

// Points the import slots of `module` that lead to the function a definition of
// `functions` forwards to (the next definition after the program's) at that definition.
// A slot the lazy binder has not resolved yet (it still leads into `module`) counts when
// its symbol's version requirement names the file of that next definition. A slot that
// leads anywhere else, the module's own definition for instance, is left alone.
void redirectToInterposers(const platform::LoadedModule& module,
                           std::span<const InterposedFunction> functions) {
  std::vector<platform::ImportSlot> slots;
  if (!platform::enumerateImportSlots(module.handle, slots)) {
    return;
  }
  for (const InterposedFunction& function : functions) {
    const ForwardTarget target = forwardTargetOf(function.name);
    // Without a definition of its own the program names the library's function.
    if (target.address == 0 ||
        target.address == reinterpret_cast<std::uintptr_t>(function.definition)) {
      continue;
    }
    for (const platform::ImportSlot& slot : slots) {
      std::uintptr_t current = 0;
      if (slot.symbolName != function.name ||
          !platform::readMemory(reinterpret_cast<const void*>(slot.address), &current,
                                sizeof current)) {
        continue;
      }
      const bool unresolved = current >= module.handle && current < module.end &&
                              zentralog::equalsIgnoringCase(slot.versionFile, target.fileName);
      if (current == target.address || unresolved) {
        zentralog::PatchMemory(reinterpret_cast<void*>(slot.address), &function.definition,
                               sizeof function.definition);
      }
    }
  }
}

}  // namespace

void attachNewlyLoadedModules(std::span<const InterposedFunction> functions) {
  if (!isCaptureActive()) {
    return;
  }
  try {
    const std::vector<platform::LoadedModule> loaded = platform::enumerateLoadedModules();
    zentralog::removeResultCodeSectionsOfUnloaded(loaded);
    for (const platform::LoadedModule& module : takeNewlyLoadedModules(loaded)) {
      redirectToInterposers(module, functions);
      zentralog::addResultCodeSectionsOf(module);
    }
  } catch (...) {
    // Out of memory: the modules keep their slots; the load itself has succeeded.
  }
}

}  // namespace zl
