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

// The frames of a raise that stay in place while its handler runs: those from `position`
// up. The frame record at `record` among them (saved frame pointer, then return address)
// holds `returnAddress` for as long as they do.
struct KeptFrames {
  uintptr_t position = 0;
  uintptr_t record = 0;
  uintptr_t returnAddress = 0;
};

// One buffer of kCapacity bytes, filled at each raise and guarded by its own lock, so it
// always holds the stack of a single raise. Thread-safe; not for signal handlers.
class RaiseStackCopy final {
 public:
  static constexpr size_t kCapacity = 102400;

  RaiseStackCopy() = default;
  RaiseStackCopy(const RaiseStackCopy&) = delete;
  RaiseStackCopy& operator=(const RaiseStackCopy&) = delete;

  // Takes the calling thread's stack from `from` towards `stackTop`, at most kCapacity
  // bytes. `from` must lie in the calling thread's live stack; otherwise (or when
  // `stackTop` is 0) the copy is recorded with size 0. When `kept` lies above `from` in
  // that range, only the bytes below its position are copied now: read() takes the rest
  // from the stack itself.
  void capture(uintptr_t from, uintptr_t stackTop, int32_t threadId, uintptr_t raiseAddress,
               const KeptFrames& kept = {});

  // Copies the held bytes into `out` (as many as fit) and returns what they describe. The
  // frames kept in place at the capture are read from the stack when the calling thread is
  // the raising one and runs below them while they are still there (inside the handler);
  // otherwise the copy ends where they begin.
  RaiseStackCopyInfo read(std::span<std::byte> out) const;

 private:
  bool keptFramesInPlace() const;

  mutable std::mutex mutex_;
  RaiseStackCopyInfo info_;
  // Bytes of `buffer_` copied at the capture; `info_.size` goes on into `kept_`.
  size_t copied_ = 0;
  KeptFrames kept_;
  std::byte buffer_[kCapacity];
};

// The process's raise stack copy, allocated once with the program.
RaiseStackCopy& raiseStackCopy();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RAISE_STACK_COPY_H_
