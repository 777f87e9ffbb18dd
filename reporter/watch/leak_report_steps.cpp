/*
 * Works in place on the tracked block headers. A block drops out by having its state set to
 * kHidden, and every step here looks only at blocks still kLive, so each step sees what earlier
 * steps left visible. The leak report calls them in this order: form blocks, the extra-block cap,
 * stack purging, grouping and, when switched on, merging sons. Grouping and merging compare purged
 * stacks, so purging must come first. Sizes and counts are summed into the header that stays
 * visible.
 */
#include "reporter/watch/leak_report_steps.h"

#include <algorithm>

#include "reporter/callstack/call_site.h"
#include "reporter/capture/exception_object.h"

namespace zentralog {

namespace {

// Any state other than kLive counts as gone, for all steps alike.
bool isVisible(const LeakedBlock& block) {
  return block.header->state == BlockState::kLive;
}

bool isObject(const LeakedBlock& block) {
  return block.header->kind == BlockKind::kObject;
}

void hide(LeakedBlock& block) {
  block.header->state = BlockState::kHidden;
}

// Only a visible data block whose size matches exactly is hidden, and at most one per call.
void hideFirstDataBlock(std::span<LeakedBlock> blocks, std::uint32_t size) {
  const auto found = std::find_if(blocks.begin(), blocks.end(), [size](const LeakedBlock& b) {
    return isVisible(b) && !isObject(b) && b.header->size == size;
  });
  if (found != blocks.end()) {
    hide(*found);
  }
}

// Whether `stack`, from `from` on, holds a call right after `allocationCall` followed by
// `caller`.
bool holdsConstructionOf(std::span<const std::uintptr_t, kStackEntries> stack, std::size_t from,
                         std::uintptr_t allocationCall, std::uintptr_t caller) {
  // Stops at the first zero, since purged stacks end in zeros, and one entry early because stack[i
  // + 1] is read. For example, with an allocation call at 0x1000 and stack[i] at 0x1030, the
  // distance is 48, within the reach of 64; it counts when stack[i + 1] equals caller. An entry
  // equal to 0x1000 itself does not count.
  for (std::size_t i = from; i + 1 < kStackEntries && stack[i] != 0; ++i) {
    if (stack[i] > allocationCall && stack[i] - allocationCall <= kConstructorCallReach &&
        stack[i + 1] == caller) {
      return true;
    }
  }
  return false;
}

bool isSonOf(const TrackedBlockHeader& object, const TrackedBlockHeader& block) {
  const std::span<const std::uintptr_t, kStackEntries> allocation(object.allocationStack);
  // Starts at entry 1, so the block's own allocation point in entry 0 is never compared with the
  // object.
  if (allocation[0] != 0 && allocation[1] != 0 &&
      holdsConstructionOf(block.allocationStack, 1, allocation[0], allocation[1])) {
    return true;
  }
  const std::span<const std::uintptr_t, kStackEntries> walked(object.walkedStack);
  return walked[0] != 0 && walked[1] != 0 &&
         holdsConstructionOf(block.walkedStack, 1, walked[0], walked[1]);
}

// Merges the sons of `object` (blocks after `from`) into `into`.
void mergeSons(std::span<LeakedBlock> blocks, std::size_t from, const TrackedBlockHeader& object,
               TrackedBlockHeader& into) {
  for (std::size_t j = from; j < blocks.size(); ++j) {
    LeakedBlock& son = blocks[j];
    if (!isVisible(son) || !isSonOf(object, *son.header)) {
      continue;
    }
    into.size += son.header->size;
    // Hidden before the recursion, so a son is never counted twice. Its sons are searched only
    // after its own position, and their sizes go into the same `into`.
    hide(son);
    if (isObject(son)) {
      mergeSons(blocks, j + 1, *son.header, into);
    }
  }
}

}  // namespace

void hideFormBlocks(std::span<LeakedBlock> blocks) {
  const bool formLeaked = std::any_of(blocks.begin(), blocks.end(), [](const LeakedBlock& b) {
    // Only blocks whose dynamic type is known can be checked against "TForm".
    return b.type != nullptr && ExceptionObject{b.header->user(), b.type}.descendsFrom("TForm");
  });
  if (!formLeaked) {
    return;
  }
  hideFirstDataBlock(blocks, 60);
  // Called twice on purpose: the first call hides one 32-byte block, which is then no longer
  // visible, so the second call hides the next one.
  hideFirstDataBlock(blocks, 32);
  hideFirstDataBlock(blocks, 32);
}

void hideExtraBlocks(std::span<LeakedBlock> blocks) {
  std::size_t visible = 0;
  for (LeakedBlock& block : blocks) {
    if (!isVisible(block)) {
      continue;
    }
    // Once the cap is reached, `visible` stops growing and every later visible block is hidden.
    if (visible == kMaxReportedBlocks) {
      hide(block);
    } else {
      ++visible;
    }
  }
}

void purgeCallStack(std::span<std::uintptr_t, kStackEntries> stack, PageReadabilityCache& pages) {
  constexpr std::size_t kCallBytes = 7;
  std::size_t kept = 0;
  for (const std::uintptr_t address : stack) {
    // An address below 7 would wrap when 7 is subtracted. The 7 bytes before the return address
    // must be readable through the page cache before decodeCallSite is given the address.
    if (address < kCallBytes || !pages.isReadable(address - kCallBytes, kCallBytes)) {
      continue;
    }
    if (const std::optional<CallSite> site = decodeCallSite(address)) {
      // Compacts in place: `kept` never passes the entry being read, so no unread address is
      // overwritten.
      stack[kept++] = site->callAddress;
    }
  }
  std::fill(stack.begin() + static_cast<std::ptrdiff_t>(kept), stack.end(), 0);
}

void purgeCallStacks(std::span<LeakedBlock> blocks, PageReadabilityCache& pages) {
  for (LeakedBlock& block : blocks) {
    if (!isVisible(block)) {
      continue;
    }
    TrackedBlockHeader& header = *block.header;
    // Zeroes the entries past the recorded depth (clamped to kStackEntries), so old values there
    // are not taken for call sites.
    std::fill(header.walkedStack + std::min<std::size_t>(header.walkedDepth, kStackEntries),
              std::end(header.walkedStack), 0);
    purgeCallStack(header.allocationStack, pages);
    purgeCallStack(header.walkedStack, pages);
    // Grouping uses allocationStack[0], and a group whose allocationStack[0] is 0 is skipped when
    // the groups are collected; copying the walked stack keeps such an object in the report.
    if (isObject(block) && header.allocationStack[0] == 0) {
      std::copy(std::begin(header.walkedStack), std::end(header.walkedStack),
                header.allocationStack);
    }
  }
}

void countAllLeaks(std::span<LeakedBlock> blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!isVisible(blocks[i])) {
      continue;
    }
    TrackedBlockHeader& group = *blocks[i].header;
    // The size is saved because group.size grows. For example, three visible 24-byte blocks with
    // the same first entry leave the first at 72 bytes with groupCount 3, and hide the other two.
    const std::uint32_t size = group.size;
    group.groupCount = 1;
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      TrackedBlockHeader& other = *blocks[j].header;
      if (isVisible(blocks[j]) && other.size == size &&
          other.allocationStack[0] == group.allocationStack[0]) {
        group.size += size;
        ++group.groupCount;
        hide(blocks[j]);
      }
    }
  }
}

void removeLeaksSons(std::span<LeakedBlock> blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (isVisible(blocks[i]) && isObject(blocks[i])) {
      // The object merges into itself, on top of the group total that countAllLeaks left in its
      // size.
      mergeSons(blocks, i + 1, *blocks[i].header, *blocks[i].header);
    }
  }
}

}  // namespace zentralog
