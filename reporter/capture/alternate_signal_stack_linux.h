// A thread's own stack for signal handlers, so a fault on an exhausted stack can still be
// handled.
#ifndef REPORTER_CAPTURE_ALTERNATE_SIGNAL_STACK_LINUX_H_
#define REPORTER_CAPTURE_ALTERNATE_SIGNAL_STACK_LINUX_H_

#include <cstddef>

namespace zentralog {

// Gives the calling thread an alternate signal stack for its lifetime in this scope,
// unless it already has one. The stack is disabled before it is unmapped, so a signal
// arriving later runs on the thread's own stack instead of freed memory. Must be
// destroyed on the thread that created it.
class ScopedAlternateSignalStack final {
 public:
  // A fault is thrown from its handler, so the raise-time check and the capture sink run
  // on this stack too; pages that are never touched cost no memory.
  static constexpr size_t kSize = 256 * 1024;

  ScopedAlternateSignalStack();
  ~ScopedAlternateSignalStack();
  ScopedAlternateSignalStack(const ScopedAlternateSignalStack&) = delete;
  ScopedAlternateSignalStack& operator=(const ScopedAlternateSignalStack&) = delete;

  // False when the thread kept its previous stack or the mapping failed.
  bool installed() const { return mapping_ != nullptr; }

 private:
  void* mapping_ = nullptr;
};

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_ALTERNATE_SIGNAL_STACK_LINUX_H_
