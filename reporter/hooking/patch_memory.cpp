#include "reporter/hooking/patch_memory.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/memory_protection.h"

namespace zentralog {

namespace {

constexpr std::uintptr_t kPageSize = 4096;

// Never destroyed: finalisation patches after static destructors ran.
std::mutex& patchLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

}  // namespace

bool fitsRel32(std::int64_t displacement) {
  return displacement >= INT32_MIN && displacement <= INT32_MAX;
}

bool PatchMemory(void* address, const void* source, std::size_t size) {
  if (size == 0) {
    return true;
  }
  std::lock_guard<std::mutex> guard(patchLock());
  const auto first = reinterpret_cast<std::uintptr_t>(address) & ~(kPageSize - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(address) + size - 1) & ~(kPageSize - 1);
  // Each page keeps its own previous access: the range may span a protection boundary.
  std::vector<std::pair<std::uintptr_t, platform::MemoryAccess>> previous;
  for (std::uintptr_t page = first; page <= last; page += kPageSize) {
    platform::MemoryAccess access;
    if (!platform::queryMemoryAccess(page, access)) {
      return false;
    }
    previous.emplace_back(page, access);
  }
  const auto restore = [&previous](std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
      platform::protectMemory(previous[n].first, 1, previous[n].second);
    }
  };
  for (std::size_t n = 0; n < previous.size(); ++n) {
    if (!platform::protectMemory(previous[n].first, 1, {true, true, true})) {
      restore(n);
      return false;
    }
  }
  std::memcpy(address, source, size);
  restore(previous.size());
  char* begin = static_cast<char*>(address);
  __builtin___clear_cache(begin, begin + size);
  return true;
}

std::size_t JumpSize(std::uintptr_t at, std::uintptr_t target) {
  return fitsRel32(static_cast<std::int64_t>(target - (at + 5))) ? 5 : 14;
}

std::size_t EncodeJump(std::uintptr_t at, std::uintptr_t target, std::uint8_t* out) {
  if (JumpSize(at, target) == 5) {
    const auto displacement = static_cast<std::int32_t>(target - (at + 5));
    out[0] = 0xE9;
    std::memcpy(out + 1, &displacement, 4);
    return 5;
  }
  // jmp [rip+0] followed by the absolute target.
  const std::uint8_t prefix[6] = {0xFF, 0x25, 0, 0, 0, 0};
  std::memcpy(out, prefix, sizeof prefix);
  const std::uint64_t absolute = target;
  std::memcpy(out + 6, &absolute, 8);
  return 14;
}

std::size_t WriteJump(void* at, const void* target) {
  std::uint8_t code[14];
  const std::size_t size = EncodeJump(reinterpret_cast<std::uintptr_t>(at),
                                      reinterpret_cast<std::uintptr_t>(target), code);
  return PatchMemory(at, code, size) ? size : 0;
}

}  // namespace zentralog
