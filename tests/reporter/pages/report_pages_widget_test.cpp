// The tabbed pages offscreen: which page each tab shows, row activation and the hand-off,
// column widths, the owner-drawn colours, and a picture of every page.
#include "reporter/pages/report_pages_widget.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "reporter/pages/column_widths.h"
#include "reporter/pages/page_frame.h"
#include "reporter/pages/placement_column_widths.h"
#include "reporter/pages/report_list_view.h"
#include "reporter/pages/tlist_view_items.h"
#include "reporter/pages/tool_hand_off.h"
#include "tests/reporter/pages/sample_pages.h"
#include "tests/support/datagram_listener.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

class TestColumnWidths final : public ColumnWidths {
 public:
  std::vector<int> load(TColumnSet set) override { return stored[set]; }
  void store(TColumnSet set, const std::vector<int>& widths) override { stored[set] = widths; }

  std::map<TColumnSet, std::vector<int>> stored;
};

QTabBar& tabsOf(ReportPagesWidget& widget) {
  return *widget.findChild<QTabBar*>();
}

PageFrame* shownPage(ReportPagesWidget& widget) {
  return widget.findChild<PageFrame*>();
}

TEST(ReportPagesWidget, TabsShowTheirPages) {
  struct Case {
    const char* name;
    bool modulesAndProcesses;
    bool cpuAndAssembler;
    int initialPage;
    int firstPage;
    std::vector<int> pageOfTab;
  };
  const Case kCases[] = {
      {"every page", true, true, 3, 3, {0, 1, 2, 3, 4, 5}},
      {"no lists: third and fourth tabs are Assembler and CPU", false, true, 5, 5, {0, 1, 4, 5}},
      {"CPU asked for without it: General", true, false, 4, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ReportPagesData data = zltest::samplePagesData();
    data.modulesAndProcesses = c.modulesAndProcesses;
    data.cpuAndAssembler = c.cpuAndAssembler;
    data.initialPage = static_cast<std::uint8_t>(c.initialPage);
    TestColumnWidths widths;
    ReportPagesWidget widget(data, widths);
    widget.resize(737, 330);
    QTabBar& tabs = tabsOf(widget);
    EXPECT_EQ(widget.currentPage(), c.firstPage);
    ASSERT_EQ(tabs.count(), static_cast<int>(c.pageOfTab.size()));
    EXPECT_EQ(c.pageOfTab[static_cast<std::size_t>(tabs.currentIndex())], c.firstPage);
    for (int tab = 0; tab < tabs.count(); ++tab) {
      tabs.setCurrentIndex(tab);
      EXPECT_EQ(widget.currentPage(), c.pageOfTab[static_cast<std::size_t>(tab)]);
      ASSERT_NE(shownPage(widget), nullptr);
      EXPECT_EQ(shownPage(widget)->header().text().toStdString(),
                data.headerTexts[static_cast<std::size_t>(widget.currentPage())]);
      // One page at a time.
      EXPECT_EQ(widget.findChildren<PageFrame*>().size(), 1);
    }
  }
}

TEST(ReportPagesWidget, AbsentPageLeavesTheAreaEmpty) {
  ReportPagesData data = zltest::samplePagesData();
  data.cpuAndAssembler = false;
  TestColumnWidths widths;
  ReportPagesWidget widget(data, widths);
  QSignalSpy input(&widget, &ReportPagesWidget::userInput);
  widget.ShowPage(5, true);
  EXPECT_EQ(widget.currentPage(), -1);
  EXPECT_EQ(shownPage(widget), nullptr);
  EXPECT_EQ(input.count(), 1);  // a page change counts as input
  widget.ShowPage(1, true);
  EXPECT_EQ(widget.currentPage(), 1);
  EXPECT_EQ(tabsOf(widget).currentIndex(), 1);
}

// Data that arrived damaged or empty: no texts, no columns, rows wider or narrower than
// their columns, text that is not a whole document.
TEST(ReportPagesWidget, IncompleteDataStillShows) {
  ReportPagesData data;
  data.modulesAndProcesses = true;
  data.cpuAndAssembler = true;
  data.generalText = "ZentraLog 6.0.6\r\n  {unbalanced \\ text";
  data.cpuText = "Registers:";
  PageListRow header;
  header.header = true;
  header.headerText = "thread";
  data.callStack.rows = {header, PageListRow{}};
  data.callStack.rows[1].cells = {"a", "b", "c"};
  data.modules.columns = {{"Handle", false}, {"Name", false}};
  data.modules.rows = {PageListRow{}};
  data.modules.rows[0].cells = {"only one"};
  TestColumnWidths widths;
  ReportPagesWidget widget(data, widths);
  widget.resize(500, 300);
  widget.show();
  QTabBar& tabs = tabsOf(widget);
  for (int tab = 0; tab < tabs.count(); ++tab) {
    tabs.setCurrentIndex(tab);
    EXPECT_FALSE(widget.grab().isNull());
  }
  tabs.setCurrentIndex(1);
  auto* view = widget.findChild<ReportListView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->toggleHeader(0, {}, false));
  EXPECT_EQ(view->items().rowCount(), 1);
}

TEST(ReportPagesWidget, ColumnWidthsComeAndGo) {
  TestColumnWidths widths;
  widths.stored[TColumnSet::kCallStack] = {150, 92, 126, 126, 200, 61};
  {
    ReportPagesData data = zltest::samplePagesData();
    data.initialPage = 1;
    ReportPagesWidget widget(data, widths);
    auto* view = widget.findChild<ReportListView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->header()->sectionSize(0), 150);
    view->header()->resizeSection(4, 260);
  }
  EXPECT_EQ(widths.stored[TColumnSet::kCallStack], (std::vector<int>{150, 92, 126, 126, 260, 61}));
}

// The pages opened on the call stack, shown offscreen.
class CallStackPage : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_.resize(737, 330);
    widget_.show();
    view_ = widget_.findChild<ReportListView*>();
    ASSERT_NE(view_, nullptr);
  }

  static ReportPagesData callStackFirst() {
    ReportPagesData data = zltest::samplePagesData();
    data.initialPage = 1;
    return data;
  }

  TestColumnWidths widths_;
  ReportPagesWidget widget_{callStackFirst(), widths_};
  ReportListView* view_ = nullptr;
};

TEST_F(CallStackPage, ActivatingRows) {
  zltest::ScopedTempFolder folder("runtime");
  const zltest::DatagramListener tool((folder / "ZentraLog0").string());
  ASSERT_TRUE(tool.bound());
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1), 0);

  QSignalSpy handedOff(&widget_, &ReportPagesWidget::callStackRowActivated);
  ReportListView* view = view_;
  const TListViewItems& items = view->items();

  // A row with line 0: nothing is handed off and nothing toggles.
  emit view->activated(items.index(2, 0));
  EXPECT_EQ(handedOff.count(), 0);
  EXPECT_EQ(items.rowCount(), 10);
  EXPECT_TRUE(tool.receive().empty());

  // A row with a line reaches the listening tool.
  emit view->activated(items.index(1, 0));
  ASSERT_EQ(handedOff.count(), 1);
  EXPECT_EQ(handedOff[0][0].value<SourceLocation>().line, 128);
  EXPECT_EQ(tool.receive().size(), kToolRecordSize);

  // A header toggles its group.
  emit view->activated(items.index(0, 0));
  EXPECT_EQ(items.rowCount(), 7);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(CallStackPage, ClickOnTheSignToggles) {
  ReportListView* view = view_;
  const QRect header = view->visualRect(view->items().index(5, 0));
  const int indent = view->header()->sectionViewportPosition(0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint(indent + 40, header.top() + 6));  // on the text: no toggle
  EXPECT_EQ(view->items().rowCount(), 10);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(indent + 6, header.top() + 6));
  EXPECT_EQ(view->items().rowCount(), 6);
}

QColor pixel(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

// Whether some pixel of `rect` in `image` has exactly `colour`.
bool holdsColour(const QImage& image, const QRect& rect, const QColor& colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) == colour) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(CallStackPage, ListColours) {
  ReportListView* view = view_;
  view->setCurrentIndex(view->items().index(3, 0));
  const QImage image = view->viewport()->grab().toImage();
  const QRect header = view->visualRect(view->items().index(0, 0));
  const QRect selected = view->visualRect(view->items().index(3, 0));
  const QRect separator = view->visualRect(view->items().index(4, 0));
  const QRect nested = view->visualRect(view->items().index(8, 0));
  EXPECT_EQ(pixel(image, 300, header.bottom()), QColor(123, 164, 224));
  EXPECT_EQ(pixel(image, 300, header.bottom() - 1), QColor(123, 164, 224));
  EXPECT_EQ(pixel(image, 300, selected.top() + 3), QColor(204, 218, 241));
  // The focus frame: the list has no keyboard focus offscreen.
  EXPECT_EQ(pixel(image, 300, selected.top()), QColor(152, 181, 226));
  EXPECT_EQ(pixel(image, 300, separator.bottom()), QColor(Qt::white));
  // The nested header's line starts one indent step in.
  const int left = view->header()->sectionViewportPosition(0);
  EXPECT_EQ(pixel(image, left + view->indentStep() - 1, nested.bottom()), QColor(Qt::white));
  EXPECT_EQ(pixel(image, left + 300, nested.bottom()), QColor(123, 164, 224));

  // Header texts by colour kind: maroon for the exception thread, navy for a running thread,
  // grey for a creator's stack copy; the other kind's colours appear in none of them.
  const QRect running = view->visualRect(view->items().index(5, 0));
  const auto textOf = [&](const QRect& row) { return row.adjusted(0, 0, 0, -2); };
  EXPECT_TRUE(holdsColour(image, textOf(header), QColor(128, 0, 0)));
  EXPECT_FALSE(holdsColour(image, textOf(header), QColor(0, 0, 128)));
  EXPECT_TRUE(holdsColour(image, textOf(running), QColor(0, 0, 128)));
  EXPECT_FALSE(holdsColour(image, textOf(running), QColor(128, 0, 0)));
  EXPECT_TRUE(holdsColour(image, textOf(nested), QColor(96, 96, 96)));
}

// Renders every page, with the placement file's default column widths, into the build
// folder's "page_pictures" for a person to look at, and checks that each shows its content.
TEST(ReportPagesWidget, PicturesOfEveryPage) {
  const std::filesystem::path folder = std::filesystem::current_path() / "page_pictures";
  std::filesystem::create_directories(folder);
  const zltest::ScopedTempFolder placement("placement");
  PlacementColumnWidths widths((placement / "ZentraLog.ini").string());
  ReportPagesData data = zltest::samplePagesData();
  ReportPagesWidget widget(data, widths);
  widget.resize(737, 330);
  widget.show();
  const char* names[] = {"general", "callstack", "modules", "processes", "assembler", "cpu"};
  for (int tab = 0; tab < 6; ++tab) {
    SCOPED_TRACE(names[tab]);
    tabsOf(widget).setCurrentIndex(tab);
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(
        QString::fromStdString((folder / (std::string("page_") + names[tab] + ".png")).string())));
    PageFrame* page = shownPage(widget);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->content().isVisible());
    EXPECT_GT(page->content().width(), 600);
    if (auto* box = qobject_cast<QTextEdit*>(&page->content())) {
      EXPECT_FALSE(box->toPlainText().isEmpty());
    }
  }
  // The call stack with its first thread collapsed and a row selected.
  tabsOf(widget).setCurrentIndex(1);
  auto* view = widget.findChild<ReportListView*>();
  ASSERT_TRUE(view->toggleHeader(0, {}, false));
  view->setCurrentIndex(view->items().index(3, 0));
  EXPECT_TRUE(widget.grab().save(
      QString::fromStdString((folder / "page_callstack_collapsed.png").string())));
}

}  // namespace
}  // namespace zentralog
