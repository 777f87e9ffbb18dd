// Which pages have tabs, which page a tab shows and which page the dialog opens with.
#include "reporter/pages/page_tabs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentralog {
namespace {

using ::testing::ElementsAre;

// Pages 0 and 1 are always present, the first switch adds 2 and 3, and the second adds 4 and 5;
// the result stays in page order.
TEST(PageTabs, PresentPagesFollowTheSwitches) {
  EXPECT_THAT(presentPages(true, true), ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_THAT(presentPages(false, true), ElementsAre(0, 1, 4, 5));
  EXPECT_THAT(presentPages(true, false), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(presentPages(false, false), ElementsAre(0, 1));
}

// pageOfTab needs only the first switch because pages 4 and 5 always come last, so without lists
// tabs 2 and 3 move to pages 4 and 5. tabOfPage maps the other way.
TEST(PageTabs, TabsAndPagesMapBothWays) {
  struct Case {
    const char* name;
    bool modulesAndProcesses;
    bool cpuAndAssembler;
    int tab;
    int page;
  };
  const Case kCases[] = {
      {"all pages, third tab", true, true, 2, 2},
      {"all pages, last tab", true, true, 5, 5},
      {"no lists, third tab is Assembler", false, true, 2, 4},
      {"no lists, fourth tab is CPU", false, true, 3, 5},
      {"no lists, call stack stays", false, true, 1, 1},
      {"no assembler, fourth tab is Processes", true, false, 3, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pageOfTab(c.tab, c.modulesAndProcesses), c.page);
    EXPECT_EQ(tabOfPage(c.page, c.modulesAndProcesses, c.cpuAndAssembler), c.tab);
  }
  // A page whose switch is off has no tab and maps to -1.
  EXPECT_EQ(tabOfPage(2, false, true), -1);
  EXPECT_EQ(tabOfPage(4, true, false), -1);
}

// firstPage keeps the initial page when presentPages would list it and otherwise falls back to 0,
// General, which also covers a page number past 5.
TEST(PageTabs, FirstPageFallsBackToGeneral) {
  struct Case {
    const char* name;
    int initialPage;
    bool modulesAndProcesses;
    bool cpuAndAssembler;
    int first;
  };
  const Case kCases[] = {
      {"assembler without its switch", 4, true, false, 0},
      {"CPU with its switch", 5, false, true, 5},
      {"modules without their switch", 2, false, true, 0},
      {"processes with their switch", 3, true, false, 3},
      {"call stack always", 1, false, false, 1},
      {"beyond the last page", 6, true, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstPage(c.initialPage, c.modulesAndProcesses, c.cpuAndAssembler), c.first);
  }
}

}  // namespace
}  // namespace zentralog
