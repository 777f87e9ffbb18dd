#include "reporter/hooking/module_exports.h"

#include <dlfcn.h>

namespace zentralog {

namespace {

// The base of the module that holds `address`; null when none does.
void* moduleBaseOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

}  // namespace

void* mainProgramExport(const char* name) {
  void* program = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (program == nullptr) {
    return nullptr;
  }
  void* found = dlsym(program, name);
  dlclose(program);
  const void* own = moduleBaseOf(reinterpret_cast<const void*>(&moduleBaseOf));
  return found != nullptr && moduleBaseOf(found) != own ? found : nullptr;
}

void* reporterModuleExport(std::uintptr_t address, const char* name) {
  Dl_info target{};
  if (address == 0 || dladdr(reinterpret_cast<void*>(address), &target) == 0 ||
      target.dli_fname == nullptr ||
      target.dli_fbase == moduleBaseOf(reinterpret_cast<const void*>(&moduleBaseOf))) {
    return nullptr;
  }
  void* module = dlopen(target.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (module == nullptr) {
    return nullptr;
  }
  void* found = dlsym(module, "ExceptionManager") != nullptr ? dlsym(module, name) : nullptr;
  dlclose(module);
  return found;
}

}  // namespace zentralog
