#include "reporter/capture/raise_stack_copy.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zentralog {

void RaiseStackCopy::capture(uintptr_t from, uintptr_t stackTop, int32_t threadId,
                             uintptr_t raiseAddress) {
  std::lock_guard lock(mutex_);
  info_ = RaiseStackCopyInfo{threadId, raiseAddress, from, 0};
  if (stackTop == 0 || from == 0 || from >= stackTop) {
    return;
  }
  info_.size = std::min<size_t>(stackTop - from, kCapacity);
  std::memcpy(buffer_, reinterpret_cast<const void*>(from), info_.size);
}

RaiseStackCopyInfo RaiseStackCopy::read(std::span<std::byte> out) const {
  std::lock_guard lock(mutex_);
  std::memcpy(out.data(), buffer_, std::min(out.size(), info_.size));
  return info_;
}

RaiseStackCopy& raiseStackCopy() {
  alignas(RaiseStackCopy) static unsigned char storage[sizeof(RaiseStackCopy)];
  static RaiseStackCopy* const copy = new (storage) RaiseStackCopy;
  return *copy;
}

}  // namespace zentralog
