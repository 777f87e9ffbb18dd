// The steps of the leak report that work on the tracked blocks themselves: hiding blocks,
// picking the call sites out of the recorded stacks, grouping and merging. They run under
// the list's lock, on blocks that no other thread frees meanwhile.
#ifndef REPORTER_WATCH_LEAK_REPORT_STEPS_H_
#define REPORTER_WATCH_LEAK_REPORT_STEPS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "reporter/watch/page_readability_cache.h"
#include "reporter/watch/tracked_block.h"

namespace zentralog {

// A leaked block with what the report found out about it.
struct LeakedBlock {
  TrackedBlockHeader* header = nullptr;
  // The object's dynamic type for an object block with virtual functions, else null.
  const std::type_info* type = nullptr;
};

// The most leaks the report looks at; later ones are hidden.
inline constexpr std::size_t kMaxReportedBlocks = 1025;

// How far after an object's allocation call its constructor's call may lie for an
// allocation made inside the constructor to count as part of the object.
inline constexpr std::uintptr_t kConstructorCallReach = 64;

// Hides the blocks that a window framework leaves behind with a form: when any object's
// class or one of its bases is named "TForm", the first data block of 60 bytes and the
// first two of 32 bytes.
void hideFormBlocks(std::span<LeakedBlock> blocks);

// Hides every block after the first kMaxReportedBlocks visible ones.
void hideExtraBlocks(std::span<LeakedBlock> blocks);

// Replaces each return address of `stack` by its call instruction, drops the entries that
// follow no call and closes the gaps (zeros at the end). Reads through `pages`.
void purgeCallStack(std::span<std::uintptr_t, kStackEntries> stack, PageReadabilityCache& pages);

// Purges both stacks of every visible block (the walked stack cut to its recorded depth);
// an object whose allocation stack keeps nothing takes its walked stack instead.
void purgeCallStacks(std::span<LeakedBlock> blocks, PageReadabilityCache& pages);

// Groups the visible blocks with the same first stack entry and size into the first of
// them: its size becomes the group's total and `groupCount` its count; the others are hidden.
void countAllLeaks(std::span<LeakedBlock> blocks);

// Merges into every visible object the later visible blocks allocated while it was being
// constructed (and, in turn, those allocated while those were constructed): their sizes
// are added and they are hidden. A block counts when, from its second stack entry on, its
// stack holds a call that follows the object's allocation call by at most
// kConstructorCallReach bytes, followed by the object's second entry; the allocation
// stacks are compared, then the walked ones.
void removeLeaksSons(std::span<LeakedBlock> blocks);

}  // namespace zentralog

#endif  // REPORTER_WATCH_LEAK_REPORT_STEPS_H_
