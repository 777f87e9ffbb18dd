/*
 * Implements the list's changing methods. Each method changes the vector first and then calls
 * owner_.Changed(), so the owner sees the new state. A bad index throws before anything changes
 * and before Changed runs.
 */
#include "reporter/config/zentra_exceptions_filters.h"

#include <stdexcept>

#include "reporter/config/zentra_module_options.h"

namespace zentralog {

void TZentraExceptionsFilters::Add(const TZentraExceptionFilter& filter) {
  filters_.push_back(filter);
  owner_.Changed();
}

void TZentraExceptionsFilters::Replace(std::size_t index, const TZentraExceptionFilter& filter) {
  // at() throws std::out_of_range before assigning, so Changed is not called.
  filters_.at(index) = filter;
  owner_.Changed();
}

void TZentraExceptionsFilters::Delete(std::size_t index) {
  // Checked explicitly because erase with an out-of-range iterator is undefined.
  if (index >= filters_.size()) {
    throw std::out_of_range("filter index out of range");
  }
  filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(index));
  owner_.Changed();
}

void TZentraExceptionsFilters::Clear() {
  filters_.clear();
  owner_.Changed();
}

}  // namespace zentralog
