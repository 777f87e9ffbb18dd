#include "reporter/debuginfo/zentra_functions_list.h"

#include <algorithm>

namespace zentralog {

void TZentraFunctionsList::sort() {
  std::stable_sort(functions_.begin(), functions_.end(),
                   [](const TZentraFunctionInfo& a, const TZentraFunctionInfo& b) {
                     return a.address < b.address;
                   });
  functions_.erase(std::unique(functions_.begin(), functions_.end(),
                               [](const TZentraFunctionInfo& a, const TZentraFunctionInfo& b) {
                                 return a.address == b.address;
                               }),
                   functions_.end());
}

const TZentraFunctionInfo* TZentraFunctionsList::find(std::uintptr_t address) const {
  // Low ends on the first function that does not end before the address; it holds the
  // address when the search met a covering entry. The end is exclusive: with ELF sizes the
  // next function often starts right where one ends, and its first byte is its own.
  std::size_t low = 0;
  std::size_t high = functions_.size();
  bool found = false;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const TZentraFunctionInfo& entry = functions_[middle];
    const std::uintptr_t span = std::max<std::uintptr_t>(entry.size, 1);
    if (address >= entry.address && address - entry.address < span) {
      found = true;
      high = middle;
    } else if (entry.address < address) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return found ? &functions_[low] : nullptr;
}

}  // namespace zentralog
