/*
 * Keeps the entries in one vector guarded by a shared mutex. The members add, remove, purgeDead
 * and setReported take it exclusively, while the lookups and snapshot take it shared and hand out
 * copies. Each public member enters a ScopedReporterCode scope before locking. Searches run from
 * the newest entry back, so the latest match wins.
 */
#include "reporter/threads/thread_registry.h"

#include <mutex>
#include <new>
#include <utility>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_thread_state.h"

namespace zentralog {

void TZentraThreadsList::add(TZentraThreadEntry entry) {
  const ScopedReporterCode reporterCode;
  std::unique_lock lock(lock_);
  // Dropping the older entry first keeps one entry per thread id; a re-added id moves to the end.
  const ptrdiff_t index = indexOf(entry.threadId);
  if (index >= 0) {
    entries_.erase(entries_.begin() + index);
  }
  entries_.push_back(std::move(entry));
}

void TZentraThreadsList::remove(int32_t threadId) {
  const ScopedReporterCode reporterCode;
  std::unique_lock lock(lock_);
  const ptrdiff_t index = indexOf(threadId);
  if (index >= 0) {
    entries_.erase(entries_.begin() + index);
  }
}

void TZentraThreadsList::purgeDead() {
  const ScopedReporterCode reporterCode;
  std::unique_lock lock(lock_);
  // Walking backward, an erase only shifts entries already checked.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (!platform::isThreadAlive(entries_[i].threadId)) {
      entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
    }
  }
}

bool TZentraThreadsList::setReported(int32_t threadId, bool reported) {
  const ScopedReporterCode reporterCode;
  std::unique_lock lock(lock_);
  const ptrdiff_t index = indexOf(threadId);
  if (index < 0) {
    return false;
  }
  entries_[static_cast<size_t>(index)].reported = reported;
  return true;
}

bool TZentraThreadsList::find(int32_t threadId, TZentraThreadEntry& out) const {
  const ScopedReporterCode reporterCode;
  std::shared_lock lock(lock_);
  return copyEntry(indexOf(threadId), out);
}

bool TZentraThreadsList::findByThreadObject(const void* threadObject,
                                            TZentraThreadEntry& out) const {
  // A null object returns before locking, so it matches no entry.
  if (threadObject == nullptr) {
    return false;
  }
  const ScopedReporterCode reporterCode;
  std::shared_lock lock(lock_);
  return copyEntry(indexWhere([threadObject](const TZentraThreadEntry& entry) {
                     return entry.threadObject == threadObject;
                   }),
                   out);
}

std::vector<TZentraThreadEntry> TZentraThreadsList::snapshot() const {
  const ScopedReporterCode reporterCode;
  std::shared_lock lock(lock_);
  // Copies the vector; the copied entries share their creatorStackCopy buffers.
  return entries_;
}

template <typename Predicate>
ptrdiff_t TZentraThreadsList::indexWhere(Predicate matches) const {
  // The test i-- > 0 visits size-1 down to 0 without unsigned wrap; an empty list gives -1.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (matches(entries_[i])) {
      return static_cast<ptrdiff_t>(i);
    }
  }
  return -1;
}

ptrdiff_t TZentraThreadsList::indexOf(int32_t threadId) const {
  return indexWhere(
      [threadId](const TZentraThreadEntry& entry) { return entry.threadId == threadId; });
}

bool TZentraThreadsList::copyEntry(ptrdiff_t index, TZentraThreadEntry& out) const {
  if (index < 0) {
    return false;
  }
  out = entries_[static_cast<size_t>(index)];
  return true;
}

TZentraThreadsList& threadRegistry() {
  alignas(TZentraThreadsList) static unsigned char storage[sizeof(TZentraThreadsList)];
  // Placement new into static storage registers no destructor; the local static is built once,
  // thread-safely, on the first call.
  static TZentraThreadsList* const registry = new (storage) TZentraThreadsList;
  return *registry;
}

}  // namespace zentralog
