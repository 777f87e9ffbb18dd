#include "reporter/watch/memory_wrapper_linux.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/import_slots.h"
#include "platform/loaded_modules.h"
#include "platform/readable_memory.h"
#include "reporter/capture/later_loaded_modules_linux.h"
#include "reporter/hooking/patch_memory.h"
#include "reporter/support/ascii_case.h"
#include "reporter/watch/saved_memory_manager.h"
#include "reporter/watch/tracked_allocations.h"
#include "reporter/watch/watch_report.h"

namespace zentralog {

namespace {

using UsableSize = std::size_t (*)(void*);

std::atomic<bool> g_checksReported{false};
std::atomic<UsableSize> g_usableSize{nullptr};

std::uintptr_t callerOf(void* frame) {
  return static_cast<const std::uintptr_t*>(frame)[1];
}

// The checks of a free, the block passed on when it is not ours.
void release(void* block, std::uintptr_t caller) {
  if (block == nullptr) {
    return;
  }
  switch (trackedRelease(block)) {
    case ReleaseCheck::kUntracked:
      __libc_free(block);
      return;
    case ReleaseCheck::kReleased:
      return;
    case ReleaseCheck::kOverrun:
      if (g_checksReported.load(std::memory_order_relaxed)) {
        reportMemoryError(/*multiFree=*/false, caller);
      }
      return;
    case ReleaseCheck::kMultiFree:
      if (g_checksReported.load(std::memory_order_relaxed)) {
        reportMemoryError(/*multiFree=*/true, caller);
      }
      return;
  }
}

bool isPowerOfTwo(std::size_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

std::size_t pageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void* setErrnoOnFailure(void* block) {
  if (block == nullptr) {
    errno = ENOMEM;
  }
  return block;
}

extern "C" {

void* zlWatchMalloc(std::size_t size) {
  return setErrnoOnFailure(trackedAllocate(size, 16, BlockKind::kData, __builtin_frame_address(0)));
}

void zlWatchFree(void* block) {
  release(block, callerOf(__builtin_frame_address(0)));
}

void* zlWatchCalloc(std::size_t count, std::size_t size) {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = trackedAllocate(total, 16, BlockKind::kData, __builtin_frame_address(0));
  if (block != nullptr) {
    std::memset(block, 0, total);
  }
  return setErrnoOnFailure(block);
}

void* zlWatchRealloc(void* block, std::size_t size) {
  void* frame = __builtin_frame_address(0);
  if (block == nullptr) {
    return setErrnoOnFailure(trackedAllocate(size, 16, BlockKind::kData, frame));
  }
  if (!isTrackedBlock(block)) {
    return __libc_realloc(block, size);
  }
  if (size == 0) {
    release(block, callerOf(frame));
    return nullptr;
  }
  void* moved = trackedAllocate(size, 16, BlockKind::kData, frame);
  if (moved == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(moved, block, std::min<std::size_t>(size, trackedUsableSize(block)));
  release(block, callerOf(frame));
  return moved;
}

int zlWatchPosixMemalign(void** result, std::size_t alignment, std::size_t size) {
  if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
    return EINVAL;
  }
  void* block = trackedAllocate(size, alignment, BlockKind::kData, __builtin_frame_address(0));
  if (block == nullptr) {
    return ENOMEM;
  }
  *result = block;
  return 0;
}

void* zlWatchAlignedAlloc(std::size_t alignment, std::size_t size) {
  if (!isPowerOfTwo(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return setErrnoOnFailure(
      trackedAllocate(size, alignment, BlockKind::kData, __builtin_frame_address(0)));
}

void* zlWatchMemalign(std::size_t alignment, std::size_t size) {
  // As the C library does: an alignment that is no power of two is rounded up to one.
  std::size_t rounded = 1;
  while (rounded < alignment) {
    rounded <<= 1;
  }
  return setErrnoOnFailure(
      trackedAllocate(size, rounded, BlockKind::kData, __builtin_frame_address(0)));
}

void* zlWatchValloc(std::size_t size) {
  return setErrnoOnFailure(
      trackedAllocate(size, pageSize(), BlockKind::kData, __builtin_frame_address(0)));
}

void* zlWatchPvalloc(std::size_t size) {
  const std::size_t page = pageSize();
  const std::size_t rounded = size == 0 ? page : (size + page - 1) / page * page;
  return setErrnoOnFailure(
      trackedAllocate(rounded, page, BlockKind::kData, __builtin_frame_address(0)));
}

std::size_t zlWatchMallocUsableSize(void* block) {
  if (block == nullptr) {
    return 0;
  }
  if (isTrackedBlock(block)) {
    return trackedUsableSize(block);
  }
  const UsableSize real = g_usableSize.load(std::memory_order_relaxed);
  return real != nullptr ? real(block) : 0;
}

}  // extern "C"

// Never destroyed: modules loaded later are sent to the wrappers through this table.
const InterposedFunction kWrappers[] = {
    {"malloc", reinterpret_cast<void*>(&zlWatchMalloc)},
    {"free", reinterpret_cast<void*>(&zlWatchFree)},
    {"calloc", reinterpret_cast<void*>(&zlWatchCalloc)},
    {"realloc", reinterpret_cast<void*>(&zlWatchRealloc)},
    {"posix_memalign", reinterpret_cast<void*>(&zlWatchPosixMemalign)},
    {"aligned_alloc", reinterpret_cast<void*>(&zlWatchAlignedAlloc)},
    {"memalign", reinterpret_cast<void*>(&zlWatchMemalign)},
    {"valloc", reinterpret_cast<void*>(&zlWatchValloc)},
    {"pvalloc", reinterpret_cast<void*>(&zlWatchPvalloc)},
    {"malloc_usable_size", reinterpret_cast<void*>(&zlWatchMallocUsableSize)},
};

// The C library's function of each wrapper, where it is defined.
struct Target {
  const InterposedFunction* wrapper;
  std::uintptr_t function;
};

std::vector<Target> targetsOf(std::span<const InterposedFunction> wrappers) {
  std::vector<Target> targets;
  for (const InterposedFunction& wrapper : wrappers) {
    if (void* function = dlsym(RTLD_DEFAULT, wrapper.name)) {
      targets.push_back({&wrapper, reinterpret_cast<std::uintptr_t>(function)});
    }
  }
  return targets;
}

// Patches the slots of `module` that lead to a target, or that the lazy binder has not
// resolved yet and that bind to the C library by version. The number patched.
std::size_t patchModule(const platform::LoadedModule& module, std::span<const Target> targets) {
  std::vector<platform::ImportSlot> slots;
  if (!platform::enumerateImportSlots(module.handle, slots)) {
    return 0;
  }
  std::size_t patched = 0;
  for (const platform::ImportSlot& slot : slots) {
    for (const Target& target : targets) {
      std::uintptr_t current = 0;
      if (slot.symbolName != target.wrapper->name ||
          !platform::readMemory(reinterpret_cast<const void*>(slot.address), &current,
                                sizeof current)) {
        continue;
      }
      const bool unresolved = current >= module.handle && current < module.end &&
                              equalsIgnoringCase(slot.versionFile, "libc.so.6");
      if ((current == target.function || unresolved) &&
          PatchMemory(reinterpret_cast<void*>(slot.address), &target.wrapper->definition,
                      sizeof(void*))) {
        ++patched;
      }
    }
  }
  return patched;
}

}  // namespace

bool installMemoryWrapper() {
  g_usableSize.store(reinterpret_cast<UsableSize>(dlsym(RTLD_DEFAULT, "malloc_usable_size")));
  const std::vector<Target> targets = targetsOf(kWrappers);
  std::size_t patched = 0;
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    patched += patchModule(module, targets);
  }
  addLaterInterposedFunctions(kWrappers);
  // A fork while another thread holds the list's lock would leave the child's allocations
  // waiting for it forever: the child, which has only the forking thread, releases it.
  // Holding it across the fork instead could stop the parent in a fork handler that
  // allocates.
  pthread_atfork(nullptr, nullptr, &unlockAllocationList);
  // Tracking starts once the patching is done: what the patching itself allocated (the
  // region table of the memory patches) is the reporter's, and the wrapper frees untracked
  // blocks as the C library does.
  setTracking(patched != 0);
  return patched != 0;
}

void setMemoryChecksReported(bool reported) {
  g_checksReported.store(reported);
}

void* allocateForOperatorNew(std::size_t size, std::size_t alignment, BlockKind kind, void* frame) {
  return trackedAllocate(size, alignment, kind, frame);
}

void releaseForOperatorDelete(void* block, std::uintptr_t caller) {
  release(block, caller);
}

}  // namespace zentralog
