/*
 * Asks the dynamic loader for the symbol table entry holding an address and turns its start and
 * st_size into a half-open range.
 */
#include "reporter/hooking/symbol_range_linux.h"

#include <dlfcn.h>
#include <link.h>

namespace zentralog {

SymbolRange symbolRangeOf(const void* address) {
  Dl_info info;
  void* entry = nullptr;
  if (address == nullptr || dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 ||
      entry == nullptr) {
    return {};
  }
  const auto start = reinterpret_cast<uintptr_t>(info.dli_saddr);
  // An entry whose st_size is 0 gives start == end, an empty range.
  return {start, start + static_cast<const ElfW(Sym)*>(entry)->st_size};
}

}  // namespace zentralog
