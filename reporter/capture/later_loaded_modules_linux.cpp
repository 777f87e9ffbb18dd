#include "reporter/capture/later_loaded_modules_linux.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/import_slots.h"
#include "platform/loaded_modules.h"
#include "platform/readable_memory.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/result_code_sections.h"
#include "reporter/hooking/patch_memory.h"
#include "reporter/support/ascii_case.h"
#include "reporter/support/file_name_part.h"

namespace zentralog {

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

// The modules of `loaded` (all loaded modules) in the process's main link-map namespace,
// other than the main program, that no earlier call returned. A module missing from
// `loaded` is forgotten, so a file loaded again is new again. Thread-safe; calls dlopen
// (not from a signal handler, nor while other threads are stopped), never under the lock:
// a load made while the loader holds its own lock (from a destructor run by dlclose) would
// otherwise wait for this lock while its holder waits for the loader's.
std::vector<platform::LoadedModule> takeNewlyLoadedModules(
    std::span<const platform::LoadedModule> loaded) {
  std::vector<platform::LoadedModule> unseen;
  {
    SeenModules& seen = seenModules();
    const std::lock_guard<std::mutex> guard(seen.lock);
    std::erase_if(seen.modules, [loaded](const platform::LoadedModule& old) {
      return std::none_of(loaded.begin(), loaded.end(), [&old](const platform::LoadedModule& now) {
        return sameModule(old, now);
      });
    });
    for (const platform::LoadedModule& module : loaded) {
      if (module.isMainProgram || std::any_of(seen.modules.begin(), seen.modules.end(),
                                              [&module](const platform::LoadedModule& old) {
                                                return sameModule(old, module);
                                              })) {
        continue;
      }
      seen.modules.push_back(module);
      unseen.push_back(module);
    }
  }
  std::erase_if(unseen,
                [](const platform::LoadedModule& module) { return !isInMainNamespace(module); });
  return unseen;
}

// A definition of the program and the function it forwards to (the next definition of
// its name) with the file that holds that function.
struct Redirection {
  const InterposedFunction* function;
  std::uintptr_t target;
  std::string targetFile;
};

// The file name of the module of `loaded` that holds `address`; empty when none does.
std::string_view fileHolding(std::span<const platform::LoadedModule> loaded,
                             std::uintptr_t address) {
  const auto holder =
      std::find_if(loaded.begin(), loaded.end(), [address](const platform::LoadedModule& module) {
        return address >= module.handle && address < module.end;
      });
  return holder == loaded.end() ? std::string_view() : fileNamePart(holder->fileName);
}

// The redirections of the definitions the program has of its own. The file of each target is
// taken from `loaded` (all loaded modules): dladdr would search the target module's symbols
// as well, at every load, for each function.
std::vector<Redirection> redirectionsOf(std::span<const InterposedFunction> functions,
                                        std::span<const platform::LoadedModule> loaded) {
  std::vector<Redirection> redirections;
  for (const InterposedFunction& function : functions) {
    void* next = dlsym(RTLD_NEXT, function.name);
    const auto target = reinterpret_cast<std::uintptr_t>(next);
    const std::string_view file = fileHolding(loaded, target);
    // Without a definition of its own the program names the library's function.
    if (next != nullptr && next != function.definition && !file.empty()) {
      redirections.push_back({&function, target, std::string(file)});
    }
  }
  return redirections;
}

// Points the import slots of `module` that lead to the target of a redirection at its
// definition. A slot the lazy binder has not resolved yet (it still leads into `module`)
// counts when its symbol's version requirement names the target's file. A slot that
// leads anywhere else, the module's own definition for instance, is left alone.
void redirect(const platform::LoadedModule& module, std::span<const Redirection> redirections,
              std::span<const std::string_view> names) {
  std::vector<platform::ImportSlot> slots;
  // The personality pointer of the frame descriptions is a plain data pointer.
  if (!platform::enumerateImportSlots(module.handle, slots,
                                      {platform::SlotKinds::kImportsAndSymbolPointers, names})) {
    return;
  }
  for (const platform::ImportSlot& slot : slots) {
    const auto redirection =
        std::find_if(redirections.begin(), redirections.end(),
                     [&slot](const Redirection& r) { return slot.symbolName == r.function->name; });
    std::uintptr_t current = 0;
    if (redirection == redirections.end() ||
        !platform::readMemory(reinterpret_cast<const void*>(slot.address), &current,
                              sizeof current)) {
      continue;
    }
    const bool unresolved = current >= module.handle && current < module.end &&
                            equalsIgnoringCase(slot.versionFile, redirection->targetFile);
    if (current == redirection->target || unresolved) {
      PatchMemory(reinterpret_cast<void*>(slot.address), &redirection->function->definition,
                  sizeof(void*));
    }
  }
}

// Set once a module has been opened (dlopen) rather than mapped with the program.
std::atomic<bool> g_moduleOpened{false};

constexpr std::size_t kMaxLaterFunctions = 16;
std::array<InterposedFunction, kMaxLaterFunctions> g_laterFunctions{};
std::atomic<std::size_t> g_laterFunctionCount{0};

}  // namespace

void addLaterInterposedFunctions(std::span<const InterposedFunction> functions) {
  std::size_t count = g_laterFunctionCount.load();
  for (const InterposedFunction& function : functions) {
    if (count == kMaxLaterFunctions) {
      break;
    }
    g_laterFunctions[count++] = function;
  }
  g_laterFunctionCount.store(count);
}

void noteModuleOpened() {
  g_moduleOpened.store(true);
}

bool markModulesLoadedWithProgram() {
  if (g_moduleOpened.load()) {
    return false;
  }
  try {
    const std::vector<platform::LoadedModule> loaded = platform::enumerateLoadedModules();
    SeenModules& seen = seenModules();
    const std::lock_guard<std::mutex> guard(seen.lock);
    for (const platform::LoadedModule& module : loaded) {
      if (!module.isMainProgram && std::none_of(seen.modules.begin(), seen.modules.end(),
                                                [&module](const platform::LoadedModule& old) {
                                                  return sameModule(old, module);
                                                })) {
        seen.modules.push_back(module);
      }
    }
    return true;
  } catch (...) {
    // Out of memory: the first later load attaches them all.
    return false;
  }
}

void attachNewlyLoadedModules(std::span<const InterposedFunction> functions) {
  if (!isCaptureActive()) {
    return;
  }
  try {
    const std::vector<platform::LoadedModule> loaded = platform::enumerateLoadedModules();
    removeResultCodeSectionsOfUnloaded(loaded);
    const std::vector<platform::LoadedModule> fresh = takeNewlyLoadedModules(loaded);
    std::vector<InterposedFunction> all(functions.begin(), functions.end());
    all.insert(all.end(), g_laterFunctions.begin(),
               g_laterFunctions.begin() + static_cast<std::ptrdiff_t>(g_laterFunctionCount.load()));
    const std::vector<Redirection> redirections =
        fresh.empty() ? std::vector<Redirection>() : redirectionsOf(all, loaded);
    // Only the names of the redirected functions are worth a look.
    std::vector<std::string_view> names;
    for (const Redirection& redirection : redirections) {
      names.emplace_back(redirection.function->name);
    }
    for (const platform::LoadedModule& module : fresh) {
      if (!names.empty()) {
        redirect(module, redirections, names);
      }
      addResultCodeSectionsOf(module);
    }
  } catch (...) {
    // Out of memory: the modules keep their slots; the load itself has succeeded.
  }
}

}  // namespace zentralog
