/*
 * Keeps up to kCapacity verdicts in a fixed array, oldest first, with count_ marking the used
 * prefix; each member holds the same mutex, so no thread sees the array mid-shift.
 */
#include "reporter/capture/verdict_cache.h"

#include <algorithm>

namespace zentralog {

bool VerdictCache::lookup(const VerdictKey& key, HandlerVerdict& out) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count_; ++i) {
    if (entries_[i].key == key) {
      out = entries_[i].verdict;
      return true;
    }
  }
  return false;
}

void VerdictCache::store(const VerdictKey& key, const HandlerVerdict& verdict) {
  std::lock_guard lock(mutex_);
  const auto end = entries_.begin() + static_cast<ptrdiff_t>(count_);
  auto existing = std::find_if(entries_.begin(), end, [&](const Entry& e) { return e.key == key; });
  if (existing != end) {
    // A repeated key is removed and re-appended, which moves it to the newest end; with ten
    // entries and a new key, entries 1 to 9 shift down to 0 to 8 and the new one lands at 9.
    std::move(existing + 1, end, existing);
    --count_;
  } else if (count_ == kCapacity) {
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    --count_;
  }
  entries_[count_++] = Entry{key, verdict};
}

void VerdictCache::clear() {
  std::lock_guard lock(mutex_);
  count_ = 0;
}

}  // namespace zentralog
