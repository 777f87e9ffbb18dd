// The list of tracked allocations: every block the memory-manager wrapper hands out while
// tracking is on, with its header, guards and allocation stacks, under one spin lock.
#ifndef REPORTER_WATCH_TRACKED_ALLOCATIONS_H_
#define REPORTER_WATCH_TRACKED_ALLOCATIONS_H_

#include <cstddef>
#include <cstdint>

#include "reporter/watch/tracked_block.h"

namespace zentralog {

// What a release found.
enum class ReleaseCheck : std::uint8_t {
  kUntracked,  // no header of ours: the caller passes the block on unchanged
  kReleased,   // a live tracked block, now freed
  kOverrun,    // a live tracked block whose trailer guard was overwritten, now freed
  kMultiFree,  // a block freed before; nothing was released
};

// Whether new allocations are tracked. Switched on when the wrapper is installed and off
// when the leak report begins; blocks tracked before stay tracked either way.
bool isTracking();
void setTracking(bool on);

// A new tracked block of `size` bytes aligned to `alignment` (a power of two; 16 or less
// for plain allocations), with the stacks read from `frame`, the frame of the wrapper
// function that the program called. Null when the saved manager has no memory. Blocks
// allocated on a thread that is handling a report are not tracked.
void* trackedAllocate(std::size_t size, std::size_t alignment, BlockKind kind, void* frame);

// Frees `user` when it is a tracked block, after the checks; freed blocks are held back a
// while (their headers stay valid so that a second free is recognised) before they go back
// to the saved manager. A block freed twice is never released twice.
ReleaseCheck trackedRelease(void* user);

// Whether `user` carries a tracked block's header: its guard value lies before it.
bool isTrackedBlock(const void* user);

// The bytes the program may use in a tracked block.
std::size_t trackedUsableSize(const void* user);

// The spin lock of the list: a byte set by compare-and-exchange; a waiting thread yields
// once, then sleeps 10 ms between attempts.
void lockAllocationList();
void unlockAllocationList();

// The oldest live tracked block; walk on with `next`. Only under the list's lock.
TrackedBlockHeader* firstTrackedBlock();

// Gives every block still tracked back to the saved manager. Freeing one of them later
// does nothing: code that runs after this may still free blocks that it owns.
void releaseAllTrackedBlocks();

}  // namespace zentralog

#endif  // REPORTER_WATCH_TRACKED_ALLOCATIONS_H_
