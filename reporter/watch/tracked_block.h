// The header the memory-manager wrapper puts in front of every tracked allocation, and the
// guard values around the program's bytes.
#ifndef REPORTER_WATCH_TRACKED_BLOCK_H_
#define REPORTER_WATCH_TRACKED_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zentralog {

inline constexpr std::uint32_t kBlockGuard = 0x100FAB10;
inline constexpr std::size_t kStackEntries = 35;

enum class BlockState : std::uint8_t { kLive = 0, kFreed = 1, kHidden = 2 };
enum class BlockKind : std::uint8_t { kData = 0, kObject = 1 };

// Laid out so that the header guard lies directly before the program's bytes and the
// header keeps them 16-byte aligned. The trailer guard follows the program's bytes,
// unaligned. At report time `size` holds the group's total size and `groupCount` the
// number of blocks in the group.
struct TrackedBlockHeader {
  TrackedBlockHeader* previous;
  TrackedBlockHeader* next;
  BlockState state;
  BlockKind kind;
  // Entries of `walkedStack` recorded; those after them are not cleared at allocation.
  std::uint16_t walkedDepth;
  std::uint32_t size;
  // Distance from the start of the saved manager's block to the program's bytes.
  std::uint32_t userOffset;
  std::uint32_t groupCount;
  // Raw stack slots from the allocating code's frame on; return addresses among them are
  // picked out at report time.
  std::uintptr_t allocationStack[kStackEntries];
  // Return addresses of the frame-pointer chain from the allocation (`walkedDepth` of them;
  // the leak report clears the rest).
  std::uintptr_t walkedStack[kStackEntries];
  std::uint32_t padding[3];
  std::uint32_t headerGuard;

  std::byte* user() { return reinterpret_cast<std::byte*>(this + 1); }
  std::byte* base() { return user() - userOffset; }
  std::uint32_t trailerGuard() const {
    std::uint32_t value;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(this + 1) + size, sizeof value);
    return value;
  }
  void setTrailerGuard() {
    const std::uint32_t value = kBlockGuard;
    std::memcpy(user() + size, &value, sizeof value);
  }

  static TrackedBlockHeader* of(void* user) {
    return reinterpret_cast<TrackedBlockHeader*>(user) - 1;
  }
};

static_assert(sizeof(TrackedBlockHeader) % 16 == 0);
static_assert(offsetof(TrackedBlockHeader, headerGuard) + 4 == sizeof(TrackedBlockHeader));

// What the saved manager must give for `size` program bytes.
inline constexpr std::size_t trackedBlockSize(std::size_t size) {
  return sizeof(TrackedBlockHeader) + size + sizeof(std::uint32_t);
}

}  // namespace zentralog

#endif  // REPORTER_WATCH_TRACKED_BLOCK_H_
