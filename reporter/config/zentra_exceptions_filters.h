// The ordered list of exception filters of one options object.
#ifndef REPORTER_CONFIG_ZENTRA_EXCEPTIONS_FILTERS_H_
#define REPORTER_CONFIG_ZENTRA_EXCEPTIONS_FILTERS_H_

#include <cstddef>
#include <vector>

#include "reporter/config/zentra_exception_filter.h"

namespace zentralog {

class TZentraModuleOptions;

// Owns its records; every add, replace, delete or clear counts as a change of the owning
// options object (which may publish the options). Records are changed only through
// `Replace`, so no change goes unnoticed.
class TZentraExceptionsFilters final {
 public:
  explicit TZentraExceptionsFilters(TZentraModuleOptions& owner) : owner_(owner) {}
  TZentraExceptionsFilters(const TZentraExceptionsFilters&) = delete;
  TZentraExceptionsFilters& operator=(const TZentraExceptionsFilters&) = delete;

  std::size_t Count() const { return filters_.size(); }
  // `index` < Count().
  const TZentraExceptionFilter& operator[](std::size_t index) const { return filters_.at(index); }

  void Add(const TZentraExceptionFilter& filter);
  // Replaces record `index` (< Count()).
  void Replace(std::size_t index, const TZentraExceptionFilter& filter);
  // Deletes record `index` (< Count()).
  void Delete(std::size_t index);
  void Clear();

  auto begin() const { return filters_.begin(); }
  auto end() const { return filters_.end(); }

 private:
  TZentraModuleOptions& owner_;
  std::vector<TZentraExceptionFilter> filters_;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_EXCEPTIONS_FILTERS_H_
