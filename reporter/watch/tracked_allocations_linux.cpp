#include "reporter/watch/tracked_allocations.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "reporter/capture/capture_thread_state.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/watch/saved_memory_manager.h"

// The end of the main thread's stack, as the dynamic loader recorded it.
extern "C" void* __libc_stack_end;

namespace zentralog {

namespace {

// Freed blocks kept back from the saved manager, oldest first out.
constexpr std::size_t kHeldBack = 16;

struct AllocationList {
  std::atomic<std::uint8_t> lock{0};
  std::atomic<bool> tracking{false};
  TrackedBlockHeader* first = nullptr;
  TrackedBlockHeader* last = nullptr;
  std::array<TrackedBlockHeader*, kHeldBack> heldBack{};
  std::size_t nextHeldBack = 0;
  // The last block displaced from the held-back ring, kept for the next allocation that
  // fits it, which so spares the saved manager a free and an allocation.
  TrackedBlockHeader* spare = nullptr;
};

// Never destroyed: blocks are freed until the process ends.
constinit AllocationList g_list;

// The calling thread's stack top as last found.
thread_local std::uintptr_t t_stackTop = 0;

template <typename Fits>
std::uintptr_t findStackTop(Fits fits) {
  const std::uintptr_t recorded = currentCaptureThreadState().stackTop;
  if (fits(recorded)) {
    return recorded;
  }
  const auto mainEnd = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
  if (fits(mainEnd)) {
    return mainEnd;
  }
  const auto descriptor = static_cast<std::uintptr_t>(pthread_self());
  return fits(descriptor) ? descriptor : 0;
}

// The top of the calling thread's stack, for the frame `frame` on it; 0 when unknown. The
// allocator must not ask the thread library (which allocates under its own lock): it takes
// the bounds that the reporter recorded when the thread started, else the end of the main
// thread's stack, else the thread descriptor that the C library places above each stack it
// allocates; each is accepted only when the frame lies below it within kLargestStack.
std::uintptr_t stackTopFor(const void* frame) {
  constexpr std::uintptr_t kLargestStack = 256 * 1024 * 1024;
  const auto at = reinterpret_cast<std::uintptr_t>(frame);
  const auto fits = [at](std::uintptr_t top) { return top > at && top - at < kLargestStack; };
  if (fits(t_stackTop)) {
    return t_stackTop;
  }
  t_stackTop = findStackTop(fits);
  return t_stackTop;
}

// Two stack slots, moved with one 16-byte load and store.
using SlotPair = std::uintptr_t __attribute__((vector_size(16), aligned(8)));

// Copies kStackEntries slots. The compiler would turn a plain copy of this size into a
// string move, whose start-up costs more than the whole copy done in 16-byte pieces.
void copyStackSlots(std::uintptr_t* to, const std::uintptr_t* from) {
  static_assert(kStackEntries % 2 == 1);
#pragma GCC unroll 17
  for (std::size_t i = 0; i + 1 < kStackEntries; i += 2) {
    SlotPair pair;
    std::memcpy(&pair, from + i, sizeof pair);
    std::memcpy(to + i, &pair, sizeof pair);
  }
  to[kStackEntries - 1] = from[kStackEntries - 1];
}

// Copies the stack slots from `frame`'s return address on, and walks the frame-pointer
// chain from `frame` while each frame lies above the previous one and below the top.
void recordStacks(TrackedBlockHeader& header, void* frame, std::uintptr_t stackTop) {
  const auto* slots = static_cast<const std::uintptr_t*>(frame) + 1;
  const auto available = (stackTop - reinterpret_cast<std::uintptr_t>(slots)) / sizeof(*slots);
  if (available >= kStackEntries) {
    copyStackSlots(header.allocationStack, slots);
  } else {
    std::copy_n(slots, available, header.allocationStack);
    std::fill(header.allocationStack + available, header.allocationStack + kStackEntries, 0);
  }

  auto current = reinterpret_cast<std::uintptr_t>(frame);
  std::size_t walked = 0;
  while (walked < kStackEntries && current % sizeof(std::uintptr_t) == 0 &&
         current + 2 * sizeof(std::uintptr_t) <= stackTop) {
    const auto* pair = reinterpret_cast<const std::uintptr_t*>(current);
    header.walkedStack[walked++] = pair[1];
    const std::uintptr_t next = pair[0];
    if (next <= current || next >= stackTop) {
      break;
    }
    current = next;
  }
  header.walkedDepth = static_cast<std::uint16_t>(walked);
}

void append(TrackedBlockHeader* header) {
  header->previous = g_list.last;
  header->next = nullptr;
  if (g_list.last != nullptr) {
    g_list.last->next = header;
  } else {
    g_list.first = header;
  }
  g_list.last = header;
}

void unlink(TrackedBlockHeader* header) {
  (header->previous != nullptr ? header->previous->next : g_list.first) = header->next;
  (header->next != nullptr ? header->next->previous : g_list.last) = header->previous;
  header->previous = nullptr;
  header->next = nullptr;
}

// Holds a freed block back and returns the one it displaces (null while the ring fills).
TrackedBlockHeader* holdBack(TrackedBlockHeader* header) {
  TrackedBlockHeader* displaced = g_list.heldBack[g_list.nextHeldBack];
  g_list.heldBack[g_list.nextHeldBack] = header;
  g_list.nextHeldBack = (g_list.nextHeldBack + 1) % kHeldBack;
  return displaced;
}

// Trades a block displaced from the held-back ring for the spare, and returns the one to
// give back to the saved manager: the previous spare (null when there was none). Only
// plainly aligned blocks are kept.
TrackedBlockHeader* keepSpare(TrackedBlockHeader* displaced) {
  if (displaced->userOffset != sizeof(TrackedBlockHeader)) {
    return displaced;
  }
  return std::exchange(g_list.spare, displaced);
}

// Whether a spare made for `spareSize` program bytes holds `size` of them without wasting
// more than the saved manager's rounding to 16 bytes would.
constexpr bool spareFits(std::size_t spareSize, std::size_t size) {
  return size <= spareSize && spareSize - size < 16;
}

// The lock's slow path: another thread holds it.
[[gnu::noinline]] void waitForListLock() {
  sched_yield();
  for (;;) {
    std::uint8_t expected = 0;
    if (g_list.lock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
      return;
    }
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

inline void takeListLock() {
  // While the process has a single thread nobody can hold the lock (the list's users never
  // start a thread under it): it is taken without the cost of an atomic exchange, as the C
  // library's own allocator does in that case.
  if (__libc_single_threaded != 0) {
    g_list.lock.store(1, std::memory_order_relaxed);
    return;
  }
  std::uint8_t expected = 0;
  if (!g_list.lock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
    waitForListLock();
  }
}

inline void releaseListLock() {
  g_list.lock.store(0, std::memory_order_release);
}

class ScopedListLock final {
 public:
  ScopedListLock() { takeListLock(); }
  ~ScopedListLock() { releaseListLock(); }
  ScopedListLock(const ScopedListLock&) = delete;
  ScopedListLock& operator=(const ScopedListLock&) = delete;
};

// Takes the spare when it fits a block of `size` program bytes; null otherwise.
TrackedBlockHeader* takeSpareFor(std::size_t size) {
  const ScopedListLock guard;
  TrackedBlockHeader* spare = g_list.spare;
  if (spare == nullptr || !spareFits(spare->size, size)) {
    return nullptr;
  }
  g_list.spare = nullptr;
  return spare;
}

}  // namespace

bool isTracking() {
  return g_list.tracking.load(std::memory_order_relaxed);
}

void setTracking(bool on) {
  g_list.tracking.store(on);
}

void lockAllocationList() {
  takeListLock();
}

void unlockAllocationList() {
  releaseListLock();
}

void* trackedAllocate(std::size_t size, std::size_t alignment, BlockKind kind, void* frame) {
  const bool track =
      isTracking() && !isHandlingThread() && size <= UINT32_MAX - trackedBlockSize(0);
  if (!track) {
    return alignment <= 16 ? __libc_malloc(size) : __libc_memalign(alignment, size);
  }
  const std::uintptr_t stackTop = stackTopFor(frame);
  // The header ends where the program's bytes start, at a multiple of the alignment.
  const std::size_t userOffset =
      alignment <= 16 ? sizeof(TrackedBlockHeader)
                      : (sizeof(TrackedBlockHeader) + alignment - 1) / alignment * alignment;
  TrackedBlockHeader* spare = alignment <= 16 ? takeSpareFor(size) : nullptr;
  void* base = spare != nullptr  ? spare->base()
               : alignment <= 16 ? __libc_malloc(trackedBlockSize(size))
                                 : __libc_memalign(alignment, userOffset + size + 4);
  if (base == nullptr) {
    return nullptr;
  }
  auto* header = TrackedBlockHeader::of(static_cast<std::byte*>(base) + userOffset);
  header->state = BlockState::kLive;
  header->kind = kind;
  header->size = static_cast<std::uint32_t>(size);
  header->userOffset = static_cast<std::uint32_t>(userOffset);
  header->groupCount = 1;
  header->headerGuard = kBlockGuard;
  header->setTrailerGuard();
  if (stackTop != 0) {
    recordStacks(*header, frame, stackTop);
  } else {
    std::fill(std::begin(header->allocationStack), std::end(header->allocationStack), 0);
    header->walkedDepth = 0;
  }
  {
    const ScopedListLock guard;
    append(header);
  }
  return header->user();
}

namespace {

// The blocks that releaseAllTrackedBlocks gave back, by address in ascending order: code
// that runs after it may still free them.
struct ReleasedAtEnd {
  std::atomic<const std::uintptr_t*> addresses{nullptr};
  std::size_t count = 0;
};
ReleasedAtEnd g_releasedAtEnd;

bool releasedAtEnd(const void* user) {
  const std::uintptr_t* addresses = g_releasedAtEnd.addresses.load(std::memory_order_acquire);
  return addresses != nullptr && std::binary_search(addresses, addresses + g_releasedAtEnd.count,
                                                    reinterpret_cast<std::uintptr_t>(user));
}

}  // namespace

bool isTrackedBlock(const void* user) {
  std::uint32_t guard;
  std::memcpy(&guard, static_cast<const std::byte*>(user) - sizeof guard, sizeof guard);
  return guard == kBlockGuard;
}

ReleaseCheck trackedRelease(void* user) {
  if (!isTrackedBlock(user)) {
    return releasedAtEnd(user) ? ReleaseCheck::kReleased : ReleaseCheck::kUntracked;
  }
  TrackedBlockHeader* header = TrackedBlockHeader::of(user);
  TrackedBlockHeader* displaced = nullptr;
  ReleaseCheck check = ReleaseCheck::kReleased;
  {
    const ScopedListLock guard;
    if (header->state == BlockState::kFreed) {
      return ReleaseCheck::kMultiFree;
    }
    header->state = BlockState::kFreed;
    unlink(header);
    if (header->trailerGuard() != kBlockGuard) {
      check = ReleaseCheck::kOverrun;
    }
    displaced = holdBack(header);
    if (displaced != nullptr) {
      displaced = keepSpare(displaced);
    }
  }
  if (displaced != nullptr) {
    __libc_free(displaced->base());
  }
  return check;
}

std::size_t trackedUsableSize(const void* user) {
  return TrackedBlockHeader::of(const_cast<void*>(user))->size;
}

TrackedBlockHeader* firstTrackedBlock() {
  return g_list.first;
}

void releaseAllTrackedBlocks() {
  const ScopedListLock guard;
  std::size_t count = 0;
  for (const TrackedBlockHeader* header = g_list.first; header != nullptr; header = header->next) {
    ++count;
  }
  if (count == 0) {
    return;
  }
  // A mapping of its own: the C library's allocator is what the blocks go back to.
  void* table = mmap(nullptr, count * sizeof(std::uintptr_t), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (table == MAP_FAILED) {
    return;
  }
  auto* addresses = static_cast<std::uintptr_t*>(table);
  std::size_t index = 0;
  for (TrackedBlockHeader* header = g_list.first; header != nullptr; header = header->next) {
    addresses[index++] = reinterpret_cast<std::uintptr_t>(header->user());
  }
  std::sort(addresses, addresses + count);
  g_releasedAtEnd.count = count;
  g_releasedAtEnd.addresses.store(addresses, std::memory_order_release);
  while (TrackedBlockHeader* header = g_list.first) {
    unlink(header);
    header->state = BlockState::kFreed;
    header->headerGuard = 0;
    __libc_free(header->base());
  }
}

}  // namespace zentralog
