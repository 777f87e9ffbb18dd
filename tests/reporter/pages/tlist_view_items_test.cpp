// Collapsing and expanding the thread groups of a list page.
#include "reporter/pages/tlist_view_items.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>

#include "tests/reporter/pages/sample_pages.h"

namespace zentralog {
namespace {

// One letter per row shown (S separator, H header, R row) and the rows' first cells.
std::string shapeOf(const TListViewItems& items) {
  std::string shape;
  for (int row = 0; row < items.rowCount(); ++row) {
    const TListViewItemRec& item = items.item(row);
    // The empty flag is tested first, so an empty row counts as a separator whatever its header
    // flag.
    shape += item.empty ? 'S' : item.header ? 'H' : 'R';
  }
  return shape;
}

class ListGroups : public ::testing::Test {
 protected:
  // Member initialisers run before SetUp, so the fatal tester already watches every addRow and
  // aborts on any inconsistent model signal.
  void SetUp() override {
    const ReportPagesData data = zltest::samplePagesData();
    for (const PageListRow& row : data.callStack.rows) {
      items_.addRow(row);
    }
  }

  TListViewItems items_{zltest::samplePagesData().callStack.columns};
  QAbstractItemModelTester tester_{&items_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ListGroups, CollapseRemovesTheGroupAndExpandRestoresIt) {
  ASSERT_EQ(shapeOf(items_), "HRRRSHRRHR");
  const std::string firstRow = items_.item(1).cells[0];

  // With false the click point is not checked, so any header toggles.
  ASSERT_TRUE(items_.toggleHeader(0, {}, false, 0));
  // Collapsing header 0 hides its three rows only; the separator and later groups move up three
  // places.
  EXPECT_EQ(shapeOf(items_), "HSHRRHR");
  EXPECT_FALSE(items_.item(0).expanded);

  ASSERT_TRUE(items_.toggleHeader(0, {}, false, 0));
  EXPECT_EQ(shapeOf(items_), "HRRRSHRRHR");
  EXPECT_EQ(items_.item(1).cells[0], firstRow);
}

TEST_F(ListGroups, NestedHeaderKeepsItsOwnState) {
  // The creator's stack copy sits one step in, inside the running thread's group.
  EXPECT_EQ(items_.item(8).indentSteps, 1);
  EXPECT_EQ(items_.item(9).indentSteps, 1);
  EXPECT_EQ(items_.item(5).indentSteps, 0);

  // Collapsing 8 hides row 9; collapsing 5 then hides rows 6 to 8, the nested header among them.
  ASSERT_TRUE(items_.toggleHeader(8, {}, false, 0));
  EXPECT_EQ(shapeOf(items_), "HRRRSHRRH");
  ASSERT_TRUE(items_.toggleHeader(5, {}, false, 0));
  EXPECT_EQ(shapeOf(items_), "HRRRSH");
  // Opening the outer group shows the nested header, still collapsed.
  ASSERT_TRUE(items_.toggleHeader(5, {}, false, 0));
  EXPECT_EQ(shapeOf(items_), "HRRRSHRRH");
}

TEST_F(ListGroups, OnlyHeadersToggleAndClicksMustHitTheSign) {
  EXPECT_FALSE(items_.toggleHeader(1, {}, false, 0));  // a plain row
  EXPECT_FALSE(items_.toggleHeader(4, {}, false, 0));  // the separator
  // A row past the end returns false rather than failing.
  EXPECT_FALSE(items_.toggleHeader(99, {}, false, 0));
  struct Case {
    const char* name;
    QPoint click;
    int indent;
    bool toggles;
  };
  // With the click checked and indent 0 the sign spans 2 to 12 on both axes; the indent shifts
  // only the x range, so 21 minus 14 gives 7, inside.
  const Case kCases[] = {
      {"inside", {7, 7}, 0, true},
      {"left edge", {2, 2}, 0, true},
      {"right edge", {12, 12}, 0, true},
      {"left of the sign", {1, 7}, 0, false},
      {"right of the sign", {13, 7}, 0, false},
      {"below the sign", {7, 13}, 0, false},
      {"indented", {21, 7}, 14, true},
      {"indent not counted", {7, 7}, 14, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Cases run in order on the same fixture, so each is judged by whether the state flipped, not
    // by its final value.
    const bool before = items_.item(0).expanded;
    EXPECT_EQ(items_.toggleHeader(0, c.click, true, c.indent), c.toggles);
    EXPECT_EQ(items_.item(0).expanded != before, c.toggles);
  }
}

TEST_F(ListGroups, RowWithLineZero) {
  const TListViewItemRec& row = items_.item(2);
  EXPECT_EQ(row.cells[4], "QAbstractButton::click");
  EXPECT_EQ(row.cells[5], "");
  EXPECT_EQ(row.location.line, 0);
  EXPECT_EQ(items_.data(items_.index(2, 5), Qt::DisplayRole).toString(), "");
  EXPECT_EQ(items_.data(items_.index(1, 5), Qt::DisplayRole).toString(), "128[4]");
}

}  // namespace
}  // namespace zentralog
