/*
 * Finds the module holding this code once, caches its file name and load address in a
 * function-local static, and serves the three public functions from that cache. Lookup is dladdr1
 * on a static local's address. The main program gets its path from platform::mainProgramPath. File
 * matching compares files with std::filesystem::equivalent.
 */
#include "reporter/config/own_module.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include "platform/loaded_modules.h"

namespace zentralog {

namespace {

struct OwnModule {
  std::string fileName;
  std::uintptr_t loadAddress = 0;
};

OwnModule findOwnModule() {
  // This object lives in this module's data, so its address resolves to the module containing this
  // code, not to the caller's module.
  static const int anchor = 0;
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(&anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    // Failure leaves an empty name and load address 0.
    return {};
  }
  OwnModule module;
  module.loadAddress = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
    module.fileName = map->l_name;
    return module;
  }
  // The main program has no name in the link map; its start-up name may be relative.
  module.fileName = platform::mainProgramPath();
  return module;
}

const OwnModule& ownModule() {
  // Computed on first use only; the language makes this initialisation thread-safe.
  static const OwnModule module = findOwnModule();
  return module;
}

}  // namespace

std::string currentModuleFileName() {
  return ownModule().fileName;
}

std::uintptr_t currentModuleLoadAddress() {
  return ownModule().loadAddress;
}

bool namesCurrentModule(std::string_view fileName) {
  const std::string& own = ownModule().fileName;
  if (fileName.empty() || own.empty()) {
    return false;
  }
  std::error_code error;
  // Compares the files themselves after links; a missing file sets `error` and gives false.
  return std::filesystem::equivalent(std::filesystem::path(fileName), own, error) && !error;
}

}  // namespace zentralog
