// The leak report's steps on tracked blocks made by hand: grouping, merging the blocks made
// during an object's construction, hiding, and the call sites picked out of raw stacks.
#include "reporter/watch/leak_report_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "reporter/config/options_block.h"
#include "reporter/watch/leak_switches.h"

namespace {

using namespace zentralog;
using ::testing::ElementsAre;

// A form class of a window framework and one of the program's forms.
struct TForm {
  virtual ~TForm() = default;
};
struct TMainWindowForm : TForm {};

// Headers made by hand; the deque keeps their addresses.
class Blocks {
 public:
  LeakedBlock& add(std::uint32_t size, std::initializer_list<std::uintptr_t> stack,
                   BlockKind kind = BlockKind::kData,
                   std::initializer_list<std::uintptr_t> walked = {}) {
    TrackedBlockHeader& header = headers_.emplace_back();
    header.state = BlockState::kLive;
    header.kind = kind;
    header.size = size;
    header.groupCount = 1;
    std::copy(stack.begin(), stack.end(), header.allocationStack);
    std::copy(walked.begin(), walked.end(), header.walkedStack);
    return blocks_.emplace_back(LeakedBlock{&header, nullptr});
  }

  std::vector<LeakedBlock>& blocks() { return blocks_; }
  const TrackedBlockHeader& operator[](std::size_t i) const { return *blocks_[i].header; }
  std::vector<bool> visible() const {
    std::vector<bool> result;
    for (const LeakedBlock& block : blocks_) {
      result.push_back(block.header->state == BlockState::kLive);
    }
    return result;
  }

 private:
  std::deque<TrackedBlockHeader> headers_;
  std::vector<LeakedBlock> blocks_;
};

TEST(LeakReportSteps, CountAllLeaksGroupsBlocksOfOneSiteAndSize) {
  Blocks blocks;
  for (int i = 0; i < 10; ++i) {
    blocks.add(16, {0x1000, 0x2000}, BlockKind::kObject);
  }
  blocks.add(24, {0x1000, 0x2000});  // same site, other size
  blocks.add(16, {0x1100, 0x2000});  // same size, other site
  countAllLeaks(blocks.blocks());

  EXPECT_EQ(blocks[0].size, 160U);
  EXPECT_EQ(blocks[0].groupCount, 10U);
  EXPECT_EQ(blocks[10].groupCount, 1U);
  EXPECT_EQ(blocks[11].size, 16U);
  std::vector<bool> expected(12, false);
  expected[0] = expected[10] = expected[11] = true;
  EXPECT_EQ(blocks.visible(), expected);
}

TEST(LeakReportSteps, BlocksMadeDuringAnObjectsConstructionJoinIt) {
  Blocks blocks;
  // The object: allocated by the call at 0x1000 in a function called from 0x2000.
  blocks.add(16, {0x1000, 0x2000}, BlockKind::kObject);
  // Made by its constructor (called at 0x1010), itself an object with a block of its own.
  blocks.add(32, {0x5000, 0x1010, 0x2000}, BlockKind::kObject);
  blocks.add(64, {0x6000, 0x5010, 0x1010, 0x2000});
  // Made after the object by the same function: a later call too far from the allocation.
  blocks.add(8, {0x7000, 0x1000 + kConstructorCallReach + 1, 0x2000});
  // From another caller.
  blocks.add(8, {0x7000, 0x1010, 0x3000});
  // Found through the walked stacks only.
  blocks.add(4, {0x9000}, BlockKind::kData, {0x9000, 0x1020, 0x2000});
  blocks.blocks()[0].header->walkedStack[0] = 0x1000;
  blocks.blocks()[0].header->walkedStack[1] = 0x2000;
  removeLeaksSons(blocks.blocks());

  EXPECT_EQ(blocks[0].size, 16U + 32U + 64U + 4U);
  EXPECT_THAT(blocks.visible(), ElementsAre(true, false, false, true, true, false));
}

TEST(LeakReportSteps, AtMostTheFirstBlocksStayVisible) {
  Blocks blocks;
  blocks.add(8, {0x1000}).header->state = BlockState::kHidden;
  for (std::size_t i = 0; i < kMaxReportedBlocks + 5; ++i) {
    blocks.add(8, {0x1000 + i});
  }
  hideExtraBlocks(blocks.blocks());
  const std::vector<bool> visible = blocks.visible();
  EXPECT_EQ(std::count(visible.begin(), visible.end(), true),
            static_cast<std::ptrdiff_t>(kMaxReportedBlocks));
  EXPECT_TRUE(visible[kMaxReportedBlocks]);
  EXPECT_FALSE(visible[kMaxReportedBlocks + 1]);
}

TEST(LeakReportSteps, AFormLeftAliveHidesTheFrameworksThreeBlocks) {
  Blocks blocks;
  blocks.add(60, {0x1000});
  blocks.add(32, {0x1000});
  blocks.add(60, {0x1000});
  blocks.add(32, {0x1000});
  blocks.add(32, {0x1000});
  hideFormBlocks(blocks.blocks());
  EXPECT_THAT(blocks.visible(), ElementsAre(true, true, true, true, true));

  blocks.add(200, {0x2000}, BlockKind::kObject).type = &typeid(TMainWindowForm);
  hideFormBlocks(blocks.blocks());
  EXPECT_THAT(blocks.visible(), ElementsAre(false, false, true, false, true, true));
}

[[gnu::noinline]] std::uintptr_t returnAddressHere() {
  return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

TEST(LeakReportSteps, CallStacksKeepOnlyTheCallsBeforeReturnAddresses) {
  const std::uintptr_t returnAddress = returnAddressHere();
  const auto notACall = reinterpret_cast<std::uintptr_t>(&returnAddressHere);
  std::uintptr_t stack[kStackEntries] = {notACall, returnAddress, 0x10, returnAddress};
  PageReadabilityCache pages;
  purgeCallStack(stack, pages);

  // A near call with a 32-bit displacement is 5 bytes long.
  EXPECT_EQ(stack[0], returnAddress - 5);
  EXPECT_EQ(stack[1], returnAddress - 5);
  EXPECT_EQ(stack[2], 0U);
}

TEST(LeakSwitches, ByteFourteenOfTheOwnOrTheMainModulesBlock) {
  EXPECT_FALSE(leakSwitchesOf(nullptr, nullptr).detection);
  const struct {
    std::uint8_t own14, own15, main14;
    bool withMain;
    bool detection, mergeSons, freeLeaks, checks;
  } cases[] = {
      {0x1E, 1, 0x00, false, false, true, true, true},  // the shipped block
      {0x01, 0, 0x00, false, true, false, false, false},
      {0x04, 0, 0x00, false, false, false, false, false},  // bit 2 has no effect
      {0x00, 1, 0x13, true, true, true, false, true},      // the main module's switches
      {0x19, 0, 0x00, true, true, false, true, true},      // its own, byte 15 being 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.own14) << " " << int(c.own15));
    ZentraOptionsBlock own;
    own.leakSwitches = c.own14;
    own.leakFromMainModule = c.own15;
    ZentraOptionsBlock main;
    main.leakSwitches = c.main14;
    const LeakSwitches switches = leakSwitchesOf(&own, c.withMain ? &main : nullptr);
    EXPECT_EQ(switches.detection, c.detection);
    EXPECT_EQ(switches.mergeSons, c.mergeSons);
    EXPECT_EQ(switches.freeLeaks, c.freeLeaks);
    EXPECT_EQ(switches.checks, c.checks);
  }
}

TEST(PageReadabilityCache, AnswersPerPageAndRemembersThem) {
  PageReadabilityCache pages;
  int local = 5;
  int copy = 0;
  EXPECT_TRUE(pages.read(reinterpret_cast<std::uintptr_t>(&local), &copy, sizeof copy));
  EXPECT_EQ(copy, 5);
  EXPECT_FALSE(pages.isReadable(0, 1));
  EXPECT_FALSE(pages.isReadable(0x10, 1));  // the same page, answered from the table
  EXPECT_FALSE(pages.isReadable(UINTPTR_MAX - 2, 8));
  EXPECT_TRUE(pages.isReadable(reinterpret_cast<std::uintptr_t>(&local), 0));
}

}  // namespace
