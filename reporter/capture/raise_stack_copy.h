// The copy of the raising thread's stack taken at the most recent raise.
#ifndef REPORTER_CAPTURE_RAISE_STACK_COPY_H_
#define REPORTER_CAPTURE_RAISE_STACK_COPY_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

namespace zentralog {

// What the copy describes.
struct RaiseStackCopyInfo {
  int32_t threadId = 0;
  // The raise address (the raising call instruction for a library raise).
  uintptr_t raiseAddress = 0;
  // The stack address the first copied byte came from.
  uintptr_t stackAddress = 0;
  size_t size = 0;
};

// One buffer of kCapacity bytes, filled at each raise and guarded by its own lock, so it
// always holds the stack of a single raise. Thread-safe; not for signal handlers.
class RaiseStackCopy final {
 public:
  static constexpr size_t kCapacity = 102400;

  RaiseStackCopy() = default;
  RaiseStackCopy(const RaiseStackCopy&) = delete;
  RaiseStackCopy& operator=(const RaiseStackCopy&) = delete;

  // Copies the calling thread's stack from `from` towards `stackTop`, at most kCapacity
  // bytes. `from` must lie in the calling thread's live stack; otherwise (or when
  // `stackTop` is 0) the copy is recorded with size 0.
  void capture(uintptr_t from, uintptr_t stackTop, int32_t threadId, uintptr_t raiseAddress);

  // Copies the held bytes into `out` (as many as fit) and returns what they describe.
  RaiseStackCopyInfo read(std::span<std::byte> out) const;

 private:
  mutable std::mutex mutex_;
  RaiseStackCopyInfo info_;
  std::byte buffer_[kCapacity];
};

// The process's raise stack copy, allocated once with the program.
RaiseStackCopy& raiseStackCopy();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RAISE_STACK_COPY_H_
