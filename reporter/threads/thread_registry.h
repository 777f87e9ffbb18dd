// The registry of the process's threads: who they are, where their stacks lie and what
// the creating thread's stack held when they were started.
#ifndef REPORTER_THREADS_THREAD_REGISTRY_H_
#define REPORTER_THREADS_THREAD_REGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zentralog {

// One registered thread.
struct TZentraThreadEntry {
  int32_t threadId = 0;
  // The thread's pthread_t.
  uint64_t handle = 0;
  // Id of the thread that started this one (0 for the main thread).
  int32_t creatorThreadId = 0;
  // Scheduling priority; INT32_MIN until read.
  int32_t priority = INT32_MIN;
  // Bounds of the thread's stack, [stackLow, stackTop), recorded when it starts running.
  uintptr_t stackLow = 0;
  uintptr_t stackTop = 0;
  // The start routine and parameter given to the thread creation.
  void* (*startRoutine)(void*) = nullptr;
  void* startParameter = nullptr;
  // The thread object of a thread-class thread (the `startParameter` of the library's thread
  // procedure), the class name of its dynamic type without namespaces, and its class's
  // run() from before the body wrapper took the slot; null and empty for other threads.
  void* threadObject = nullptr;
  std::string threadClassName;
  void (*previousBody)(void*) = nullptr;
  // The creator's stack from its frame at the creation up to its top. Shared by every
  // snapshot of the entry; freed with the last holder.
  std::shared_ptr<const std::byte[]> creatorStackCopy;
  size_t creatorStackCopySize = 0;
  // Set once an exception of this thread has been reported; cleared by each new raise.
  bool reported = false;
};

// The list of registered threads, with a multi-reader/single-writer lock. Reporter
// threads are never added. Every member is thread-safe; none may run in a signal
// handler (they lock and may allocate). A fault inside a member is not thrown (it would
// need the lock again): it ends the process.
class TZentraThreadsList final {
 public:
  TZentraThreadsList() = default;
  TZentraThreadsList(const TZentraThreadsList&) = delete;
  TZentraThreadsList& operator=(const TZentraThreadsList&) = delete;

  // Appends `entry`; an older entry of the same thread id (a reused id) is replaced.
  void add(TZentraThreadEntry entry);
  // Removes the entry of `threadId`; nothing happens when there is none.
  void remove(int32_t threadId);
  // Removes the entries of threads that no longer exist.
  void purgeDead();
  // Sets the reported flag of `threadId`; false when the thread is not registered.
  bool setReported(int32_t threadId, bool reported);
  // A copy of the entry of `threadId`, or false when there is none.
  bool find(int32_t threadId, TZentraThreadEntry& out) const;
  // A copy of the newest entry whose thread object is `threadObject`, or false (always
  // for a null object).
  bool findByThreadObject(const void* threadObject, TZentraThreadEntry& out) const;
  // A copy of every entry, in registration order, taken under the read lock.
  std::vector<TZentraThreadEntry> snapshot() const;

 private:
  // Index of the newest entry for which `matches` holds; -1 when none does.
  template <typename Predicate>
  ptrdiff_t indexWhere(Predicate matches) const;
  ptrdiff_t indexOf(int32_t threadId) const;
  // A copy of the entry at `index` when it is not -1. Called under the lock.
  bool copyEntry(ptrdiff_t index, TZentraThreadEntry& out) const;

  mutable std::shared_mutex lock_;
  std::vector<TZentraThreadEntry> entries_;
};

// The process's registry. Never destroyed, so threads that outlive static destruction
// can still use it.
TZentraThreadsList& threadRegistry();

}  // namespace zentralog

#endif  // REPORTER_THREADS_THREAD_REGISTRY_H_
