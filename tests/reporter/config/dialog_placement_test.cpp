// The detailed dialog's keys in the placement file: defaults, stored values, clamping.
#include "reporter/config/dialog_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/config/placement_file.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

// Each test gets a fresh folder. file_ is declared after folder_, so it is built from a folder
// that already exists. No file exists there until a save writes one, so loads start from the
// defaults.
class DialogPlacement : public ::testing::Test {
 protected:
  zltest::ScopedTempFolder folder_;
  std::string file_ = (folder_.path() / "ZentraLog.ini").string();
};

TEST_F(DialogPlacement, MissingFileGivesTheDefaults) {
  const TDialogPlacement placement = LoadDialogPlacement(file_);
  EXPECT_EQ(placement.width, 745);
  EXPECT_EQ(placement.height, 468);
  EXPECT_FALSE(placement.left.has_value());
  EXPECT_FALSE(placement.top.has_value());
  EXPECT_EQ(placement.windowsState, wsNormal);
  // Each column set has its own default list: six columns for the call stack, seven for modules
  // and eight for processes.
  EXPECT_EQ(LoadColumnWidths(file_, TColumnSet::kCallStack),
            (std::vector<int>{136, 92, 126, 126, 200, 61}));
  EXPECT_EQ(LoadColumnWidths(file_, TColumnSet::kModules),
            (std::vector<int>{136, 96, 175, 50, 54, 80, 712}));
  EXPECT_EQ(LoadColumnWidths(file_, TColumnSet::kProcesses),
            (std::vector<int>{48, 134, 232, 56, 57, 47, 52, 330}));
  EXPECT_EQ(LoadUserEmail(file_), "");
}

TEST_F(DialogPlacement, ColumnWidthsRoundTripAndBadValuesFallBack) {
  // Eight widths are saved for the seven-column modules set. The load gives back the first seven,
  // and reading ColMod7 with a default of none shows the eighth was never written.
  ASSERT_TRUE(SaveColumnWidths(file_, TColumnSet::kModules, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(LoadColumnWidths(file_, TColumnSet::kModules), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(LoadPlacement(file_, "Coordinates", "ColMod7", "none"), "none");
  // Non-numeric texts, even one that starts with digits, still leave the call-stack load returning
  // the default list.
  ASSERT_TRUE(SavePlacement(file_, "Coordinates", "Col1", "wide"));
  ASSERT_TRUE(SavePlacement(file_, "Coordinates", "Col2", "12px"));
  EXPECT_EQ(LoadColumnWidths(file_, TColumnSet::kCallStack),
            (std::vector<int>{136, 92, 126, 126, 200, 61}));
}

TEST_F(DialogPlacement, MaximisedStateKeepsTheLastNormalSize) {
  TDialogPlacement normal;
  normal.width = 800;
  normal.height = 500;
  normal.left = 10;
  normal.top = 20;
  ASSERT_TRUE(SaveDialogPlacement(file_, normal));
  TDialogPlacement maximised = normal;
  maximised.width = 1280;
  maximised.windowsState = wsMaximized;
  // Saving in the maximised state keeps the width, height and position of the earlier normal save,
  // so the read gives 800, not 1280.
  ASSERT_TRUE(SaveDialogPlacement(file_, maximised));
  const TDialogPlacement read = LoadDialogPlacement(file_);
  EXPECT_EQ(read.windowsState, wsMaximized);
  EXPECT_EQ(read.width, 800);
  EXPECT_EQ(read.height, 500);
  EXPECT_EQ(read.left, 10);
  EXPECT_EQ(read.top, 20);
}

TEST(DialogPlacementClamp, PullsTheWindowIntoTheWorkArea) {
  struct Case {
    const char* name;
    int width, height;
    std::optional<int> left, top;
    TScreenRect expected;
  };
  // In every case the height grows by the last argument, 468 + 34 = 502, and the top is fitted
  // using that height. A right edge at 900 + 600 passes 1024, so left becomes 1024 - 600 = 424.
  // Centring gives (1024 - 600) / 2 = 212. A window wider than the area keeps left 0 and its own
  // width.
  const TScreenRect area{0, 0, 1024, 768};
  const Case cases[] = {
      {"right edge passes", 600, 468, 900, 100, {424, 100, 600, 502}},
      {"bottom passes", 600, 468, 10, 500, {10, 768 - 468 - 34, 600, 502}},
      {"left and top above the area", 600, 468, -50, -20, {0, 0, 600, 502}},
      {"centred without a position",
       600,
       468,
       std::nullopt,
       std::nullopt,
       {212, (768 - 468 - 34) / 2, 600, 502}},
      {"wider than the area", 1100, 468, 0, 0, {0, 0, 1100, 502}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDialogPlacement placement;
    placement.width = c.width;
    placement.height = c.height;
    placement.left = c.left;
    placement.top = c.top;
    const TScreenRect rect = PlaceInWorkArea(placement, area, 34);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
  }
}

}  // namespace
}  // namespace zentralog
