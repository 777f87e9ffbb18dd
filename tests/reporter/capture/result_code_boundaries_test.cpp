// The table of result-code boundaries: a fixed number of ranges, added once each, removed
// when their code is unloaded, the freed entries used again.
#include "reporter/capture/result_code_boundaries.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

constexpr uintptr_t kBase = 0x10000;
constexpr uintptr_t kSize = 0x100;

uintptr_t rangeStart(size_t index) {
  return kBase + index * kSize;
}

TEST(ResultCodeBoundaries, FillRemoveAndReuse) {
  EXPECT_FALSE(addResultCodeBoundary(kBase, kBase));
  EXPECT_FALSE(addResultCodeBoundary(0, kSize));
  for (size_t i = 0; i < kMaxResultCodeBoundaries; ++i) {
    ASSERT_TRUE(addResultCodeBoundary(rangeStart(i), rangeStart(i) + kSize)) << i;
  }
  // The same range again takes no entry; a new one finds the table full.
  EXPECT_TRUE(addResultCodeBoundary(rangeStart(3), rangeStart(3) + kSize));
  const uintptr_t beyond = rangeStart(kMaxResultCodeBoundaries);
  EXPECT_FALSE(addResultCodeBoundary(beyond, beyond + kSize));

  EXPECT_TRUE(isResultCodeBoundary(rangeStart(3)));
  EXPECT_TRUE(isResultCodeBoundary(rangeStart(3) + kSize - 1));
  EXPECT_FALSE(removeResultCodeBoundary(rangeStart(3), rangeStart(3) + 1));
  EXPECT_TRUE(removeResultCodeBoundary(rangeStart(3), rangeStart(3) + kSize));
  EXPECT_FALSE(isResultCodeBoundary(rangeStart(3)));
  EXPECT_TRUE(isResultCodeBoundary(rangeStart(4)));

  EXPECT_TRUE(addResultCodeBoundary(beyond, beyond + kSize));
  EXPECT_TRUE(isResultCodeBoundary(beyond));
  EXPECT_FALSE(isResultCodeBoundary(rangeStart(3)));
  EXPECT_FALSE(isResultCodeBoundary(kBase - 1));
}

}  // namespace
}  // namespace zentralog
