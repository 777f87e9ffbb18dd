/*
 * Lists the loaded ELF objects through dl_iterate_phdr, taking each one's handle and end from its
 * PT_LOAD headers, and opens loader handles for modules that are already loaded. moduleHandleOf
 * computes the same handle value that import-slot lookup compares against, so a handle from
 * enumerateLoadedModules can be passed to enumerateImportSlots. The Enumeration flag marks the
 * first object reported as the main program, and that object's name comes from /proc/self/exe.
 */
#include "platform/loaded_modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/module_handle_linux.h"

namespace platform {

namespace {

// Clears the low 12 bits, aligning an address down to a 4 KiB page.
constexpr std::uintptr_t kPageMask = ~std::uintptr_t{0xFFF};

struct Enumeration {
  std::vector<LoadedModule> modules;
  bool first = true;
};

int addModule(dl_phdr_info* info, size_t, void* context) {
  auto& enumeration = *static_cast<Enumeration*>(context);
  // The loader reports the main program first, with an empty name.
  const bool isMainProgram = enumeration.first;
  enumeration.first = false;
  std::uintptr_t highest = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_LOAD) {
      highest = std::max<std::uintptr_t>(highest, segment.p_vaddr + segment.p_memsz);
    }
  }
  // An object without load segments is skipped, but `first` has already been cleared, so a later
  // object is never taken for the main program.
  if (highest == 0) {
    return 0;
  }
  LoadedModule module;
  module.handle = moduleHandleOf(*info);
  module.end = info->dlpi_addr + highest;
  module.isMainProgram = isMainProgram;
  module.fileName = isMainProgram ? mainProgramPath() : std::string(info->dlpi_name);
  // Objects that the loader reports with an empty name are left out, as is the main program when
  // its path cannot be read.
  if (!module.fileName.empty()) {
    enumeration.modules.push_back(std::move(module));
  }
  return 0;
}

}  // namespace

std::uintptr_t moduleHandleOf(const dl_phdr_info& info) {
  std::uintptr_t lowest = std::numeric_limits<std::uintptr_t>::max();
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type == PT_LOAD) {
      lowest = std::min<std::uintptr_t>(lowest, info.dlpi_phdr[i].p_vaddr);
    }
  }
  // Example: with bias 0x555500000000 and lowest p_vaddr 0x1040, the handle is 0x555500001000. An
  // object with no PT_LOAD segment gets 0.
  return lowest == std::numeric_limits<std::uintptr_t>::max()
             ? 0
             : info.dlpi_addr + (lowest & kPageMask);
}

std::string mainProgramPath() {
  char path[4096];
  // readlink does not add a terminating NUL, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::uint64_t moduleLoadCount() {
  std::uint64_t loads = 0;
  // Every entry carries the count: the first one is enough.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* count) {
        *static_cast<std::uint64_t*>(count) = info->dlpi_adds;
        // Returning nonzero stops the iteration after the first entry.
        return 1;
      },
      &loads);
  return loads;
}

std::vector<LoadedModule> enumerateLoadedModules() {
  Enumeration enumeration;
  dl_iterate_phdr(addModule, &enumeration);
  return std::move(enumeration.modules);
}

ScopedLoadedModuleHandle::ScopedLoadedModuleHandle(const std::string& fileName) {
  handle_ = dlopen(fileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  // The loader knows the main program by an empty name, not by its path.
  if (handle_ == nullptr && fileName == mainProgramPath()) {
    // dlopen with a null name returns the handle of the main program.
    handle_ = dlopen(nullptr, RTLD_LAZY);
  }
}

ScopedLoadedModuleHandle::~ScopedLoadedModuleHandle() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

}  // namespace platform
