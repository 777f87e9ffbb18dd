/*
 * Keeps the one process-wide copy of a raising thread's stack. capture() records the raise and
 * copies from `from` up towards the stack top, but stops where the kept frames begin when they lie
 * inside that span. read() hands back the buffered bytes and, while those kept frames are still in
 * place for the raising thread, appends them from the live stack.
 */
#include "reporter/capture/raise_stack_copy.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/thread_identity_linux.h"

namespace zentralog {

void RaiseStackCopy::capture(uintptr_t from, uintptr_t stackTop, int32_t threadId,
                             uintptr_t raiseAddress, const KeptFrames& kept) {
  std::lock_guard lock(mutex_);
  info_ = RaiseStackCopyInfo{threadId, raiseAddress, from, 0};
  copied_ = 0;
  kept_ = {};
  if (stackTop == 0 || from == 0 || from >= stackTop) {
    return;
  }
  // The copy is capped: with 150000 bytes between `from` and the top, size is 102400.
  info_.size = std::min<size_t>(stackTop - from, kCapacity);
  copied_ = info_.size;
  // The handler's frames are not unwound: a report made in the handler finds them on the
  // stack as they were, so copying them at every raise would be wasted.
  if (kept.position > from && kept.position - from < info_.size && kept.record >= kept.position &&
      kept.record + 2 * sizeof(uintptr_t) <= stackTop) {
    // With `from` 0x1000 and position 0x1400, only 0x400 bytes are copied, while info_.size stays
    // the full span.
    copied_ = kept.position - from;
    kept_ = kept;
  }
  std::memcpy(buffer_, reinterpret_cast<const void*>(from), copied_);
}

bool RaiseStackCopy::keptFramesInPlace() const {
  // Runs under read()'s lock; the kept frames count as still there only on the raising thread,
  // below their position, with an unchanged saved return address.
  return info_.threadId == platform::currentThreadId() &&
         reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < kept_.position &&
         reinterpret_cast<const uintptr_t*>(kept_.record)[1] == kept_.returnAddress;
}

RaiseStackCopyInfo RaiseStackCopy::read(std::span<std::byte> out) const {
  std::lock_guard lock(mutex_);
  RaiseStackCopyInfo info = info_;
  // When the kept frames are gone, the reported size shrinks to the bytes actually buffered.
  if (copied_ < info.size && !keptFramesInPlace()) {
    info.size = copied_;
  }
  std::memcpy(out.data(), buffer_, std::min(out.size(), copied_));
  if (out.size() > copied_ && info.size > copied_) {
    std::memcpy(out.data() + copied_, reinterpret_cast<const void*>(kept_.position),
                std::min(out.size(), info.size) - copied_);
  }
  return info;
}

RaiseStackCopy& raiseStackCopy() {
  // Placement-new in static storage is never destroyed, so the copy outlives static destruction.
  alignas(RaiseStackCopy) static unsigned char storage[sizeof(RaiseStackCopy)];
  static RaiseStackCopy* const copy = new (storage) RaiseStackCopy;
  return *copy;
}

}  // namespace zentralog
