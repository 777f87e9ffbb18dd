// Where the dynamic symbol table of a loaded module puts a symbol's first and last byte.
#ifndef REPORTER_HOOKING_SYMBOL_RANGE_LINUX_H_
#define REPORTER_HOOKING_SYMBOL_RANGE_LINUX_H_

#include <cstdint>

namespace zentralog {

// [start, end) of one symbol; start == end when unknown.
struct SymbolRange {
  uintptr_t start = 0;
  uintptr_t end = 0;

  bool contains(uintptr_t address) const { return address >= start && address < end; }
};

// The range of the dynamic symbol that holds `address`; empty when the loader knows no such
// symbol. Asks the loader: not from a signal handler.
SymbolRange symbolRangeOf(const void* address);

}  // namespace zentralog

#endif  // REPORTER_HOOKING_SYMBOL_RANGE_LINUX_H_
