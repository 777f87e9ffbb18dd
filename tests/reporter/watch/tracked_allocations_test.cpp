// The tracked blocks themselves: alignment, the guards' checks on release, and blocks that
// are not ours passed on.
#include "reporter/watch/tracked_allocations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "reporter/watch/leak_report.h"
#include "reporter/watch/saved_memory_manager.h"

namespace {

using namespace zentralog;

class TrackedAllocations : public ::testing::Test {
 protected:
  void SetUp() override { setTracking(true); }
  void TearDown() override { setTracking(false); }

  static void* allocate(std::size_t size, std::size_t alignment = 16) {
    return trackedAllocate(size, alignment, BlockKind::kData, __builtin_frame_address(0));
  }
};

TEST_F(TrackedAllocations, BlocksKeepTheAlignmentAsked) {
  for (const std::size_t alignment : {16U, 32U, 64U, 256U, 4096U}) {
    SCOPED_TRACE(alignment);
    void* block = allocate(240, alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0U);
    EXPECT_TRUE(isTrackedBlock(block));
    EXPECT_EQ(trackedUsableSize(block), 240U);
    std::memset(block, 0xAB, 240);
    EXPECT_EQ(trackedRelease(block), ReleaseCheck::kReleased);
  }
}

TEST_F(TrackedAllocations, ReleaseFindsOverrunsAndSecondFrees) {
  auto* block = static_cast<char*>(allocate(16));
  block[16] = 'x';
  EXPECT_EQ(trackedRelease(block), ReleaseCheck::kOverrun);

  void* twice = allocate(24);
  EXPECT_EQ(trackedRelease(twice), ReleaseCheck::kReleased);
  EXPECT_EQ(trackedRelease(twice), ReleaseCheck::kMultiFree);
}

// A freed block leaves the held-back ring after 16 later frees; the next allocation of its
// size or a little less gets it back; a larger or aligned one leaves it alone.
TEST_F(TrackedAllocations, ABlockPastTheHeldBackRingServesOnlyBlocksItHolds) {
  std::array<void*, 20> freed{};
  for (void*& block : freed) {
    block = allocate(100);
  }
  for (void* block : freed) {
    ASSERT_EQ(trackedRelease(block), ReleaseCheck::kReleased);
  }
  void* const displaced = freed[freed.size() - 17];

  void* larger = allocate(104);
  void* aligned = allocate(100, 64);
  EXPECT_NE(larger, displaced);
  EXPECT_NE(aligned, displaced);
  std::memset(larger, 0xAB, 104);

  auto* reused = static_cast<char*>(allocate(96));
  ASSERT_EQ(reused, displaced);
  EXPECT_TRUE(isTrackedBlock(reused));
  EXPECT_EQ(trackedUsableSize(reused), 96U);
  EXPECT_EQ(TrackedBlockHeader::of(reused)->state, BlockState::kLive);
  EXPECT_EQ(trackedRelease(freed.back()), ReleaseCheck::kMultiFree);
  reused[96] = 'x';
  EXPECT_EQ(trackedRelease(reused), ReleaseCheck::kOverrun);
  EXPECT_EQ(trackedRelease(larger), ReleaseCheck::kReleased);
  EXPECT_EQ(trackedRelease(aligned), ReleaseCheck::kReleased);
}

TEST_F(TrackedAllocations, BlocksOfTheCLibraryArePassedOn) {
  void* plain = __libc_malloc(32);
  EXPECT_FALSE(isTrackedBlock(plain));
  EXPECT_EQ(trackedRelease(plain), ReleaseCheck::kUntracked);
  __libc_free(plain);

  setTracking(false);
  void* untracked = allocate(32);
  EXPECT_FALSE(isTrackedBlock(untracked));
  __libc_free(untracked);
}

TEST_F(TrackedAllocations, LiveBlocksAreListedInAllocationOrder) {
  void* first = allocate(8);
  void* second = allocate(8);
  lockAllocationList();
  const TrackedBlockHeader* header = firstTrackedBlock();
  while (header != nullptr && header->next != nullptr && header != TrackedBlockHeader::of(first)) {
    header = header->next;
  }
  ASSERT_EQ(header, TrackedBlockHeader::of(first));
  EXPECT_EQ(header->next, TrackedBlockHeader::of(second));
  // The allocation stack starts at the caller of the allocating function.
  EXPECT_NE(header->allocationStack[0], 0U);
  ASSERT_GE(header->walkedDepth, 1U);
  EXPECT_EQ(header->walkedStack[0], header->allocationStack[0]);
  unlockAllocationList();
  EXPECT_EQ(trackedRelease(first), ReleaseCheck::kReleased);
  EXPECT_EQ(trackedRelease(second), ReleaseCheck::kReleased);
}

// The report itself finds nothing to hand over here (this program has no line information
// for its leaks, and no reporter); the blocks stay until the very end, when the release
// gives them back, and a free of one of them after that does nothing.
TEST_F(TrackedAllocations, LeakedBlocksAreFreedOnlyAtTheEndAndMayStillBeFreedAfterwards) {
  setTracking(true);
  void* leaked = allocate(40);
  LeakSwitches switches;
  switches.detection = true;
  switches.freeLeaks = true;
  runLeakReport(switches);
  EXPECT_FALSE(isTracking());
  lockAllocationList();
  EXPECT_NE(firstTrackedBlock(), nullptr);
  unlockAllocationList();
  releaseAllTrackedBlocks();
  lockAllocationList();
  EXPECT_EQ(firstTrackedBlock(), nullptr);
  unlockAllocationList();
  EXPECT_EQ(trackedRelease(leaked), ReleaseCheck::kReleased);
  EXPECT_EQ(trackedRelease(leaked), ReleaseCheck::kReleased);
}

}  // namespace
