// The exported functions of a module, sorted by address, for the last-resort lookup.
#ifndef REPORTER_DEBUGINFO_ZENTRA_FUNCTIONS_LIST_H_
#define REPORTER_DEBUGINFO_ZENTRA_FUNCTIONS_LIST_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace zentralog {

struct TZentraFunctionInfo {
  // A view of text that outlives the list: for a module's list, the symbol's name in the
  // module's mapped file.
  std::string_view name;
  std::uintptr_t address = 0;
  std::uint32_t size = 0;
};

class TZentraFunctionsList {
 public:
  // Adds a function; call sort() once all are added.
  void add(TZentraFunctionInfo function) { functions_.push_back(std::move(function)); }

  // Sorts by address and keeps one entry per address (the first added wins, so names
  // added earlier are preferred over later aliases).
  void sort();

  // The function whose range holds `address`, by binary search; nullptr when none. A
  // function covers [address, address + size), a size of 0 its first byte only.
  const TZentraFunctionInfo* find(std::uintptr_t address) const;

  bool empty() const { return functions_.empty(); }
  std::size_t size() const { return functions_.size(); }
  const std::vector<TZentraFunctionInfo>& functions() const { return functions_; }

 private:
  std::vector<TZentraFunctionInfo> functions_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_ZENTRA_FUNCTIONS_LIST_H_
