/*
 * Locates the executable load segment of the module holding std::terminate, once. dladdr gives
 * that module's base, dl_iterate_phdr visits modules until one matches it, and the first
 * executable PT_LOAD segment there becomes the cached range.
 */
#include "reporter/capture/runtime_library_code_linux.h"

#include <dlfcn.h>
#include <link.h>

#include <exception>

namespace zentralog {

namespace {

struct CodeRange {
  uintptr_t start = 0;
  uintptr_t end = 0;
};

struct Search {
  uintptr_t base;
  CodeRange range;
};

int findExecutableSegment(dl_phdr_info* info, size_t, void* argument) {
  auto& search = *static_cast<Search*>(argument);
  // Returning 0 moves on to the next module.
  if (info->dlpi_addr != search.base) {
    return 0;
  }
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
      search.range = {info->dlpi_addr + header.p_vaddr,
                      info->dlpi_addr + header.p_vaddr + header.p_memsz};
      return 1;
    }
  }
  // Stops at the matching module even without an executable segment; the range stays {0, 0}, so no
  // address matches.
  return 1;
}

CodeRange readRuntimeLibraryRange() {
  Dl_info info;
  // When dladdr fails, the empty range makes every address outside the library.
  if (dladdr(reinterpret_cast<void*>(&std::terminate), &info) == 0) {
    return {};
  }
  Search search{reinterpret_cast<uintptr_t>(info.dli_fbase), {}};
  dl_iterate_phdr(findExecutableSegment, &search);
  return search.range;
}

}  // namespace

bool isRuntimeLibraryCode(uintptr_t address) {
  static const CodeRange range = readRuntimeLibraryRange();
  return address >= range.start && address < range.end;
}

}  // namespace zentralog
