// Column widths read from and written to a placement file.
#include "reporter/pages/placement_column_widths.h"

#include <gtest/gtest.h>

#include "reporter/config/placement_file.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

TEST(PlacementColumnWidths, StoredWidthsAndDefaults) {
  zltest::ScopedTempFolder folder;
  const std::string file =
      folder.write("ZentraLog.ini", "[Coordinates]\nCol1=140\nCol2=wide\nCol3=-5\nCol4=\n")
          .string();
  PlacementColumnWidths widths(file);
  EXPECT_EQ(widths.load("Col0", 89), 89);  // missing
  EXPECT_EQ(widths.load("col1", 92), 140);
  EXPECT_EQ(widths.load("Col2", 126), 126);  // not a number
  EXPECT_EQ(widths.load("Col3", 126), 126);  // negative
  EXPECT_EQ(widths.load("Col4", 200), 200);  // empty

  widths.store("ColMod6", 650);
  EXPECT_EQ(LoadPlacement(file, "Coordinates", "ColMod6", ""), "650");
  EXPECT_EQ(LoadPlacement(file, "Coordinates", "Col1", ""), "140");
}

}  // namespace
}  // namespace zentralog
