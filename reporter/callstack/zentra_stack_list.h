// The rows of a call stack, in scan order, owned by the list.
#ifndef REPORTER_CALLSTACK_ZENTRA_STACK_LIST_H_
#define REPORTER_CALLSTACK_ZENTRA_STACK_LIST_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "reporter/callstack/stack_row.h"

namespace zentralog {

// Rows of several scans are appended to one list; the rows of one scan form one contiguous
// run. Not thread-safe: only the thread that handles a report appends to it.
class TZentraStackList final {
 public:
  TZentraStackList() = default;
  TZentraStackList(const TZentraStackList&) = delete;
  TZentraStackList& operator=(const TZentraStackList&) = delete;
  TZentraStackList(TZentraStackList&&) = default;
  TZentraStackList& operator=(TZentraStackList&&) = default;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  TStackRow& operator[](std::size_t index) { return *rows_[index]; }
  const TStackRow& operator[](std::size_t index) const { return *rows_[index]; }

  // Takes the row and appends it.
  void add(std::unique_ptr<TStackRow> row) { rows_.push_back(std::move(row)); }

 private:
  std::vector<std::unique_ptr<TStackRow>> rows_;
};

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_ZENTRA_STACK_LIST_H_
