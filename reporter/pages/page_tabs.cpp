// The tab order of the report pages.
#include "reporter/pages/page_tabs.h"

#include <algorithm>

namespace zentralog {

std::vector<int> presentPages(bool modulesAndProcesses, bool cpuAndAssembler) {
  std::vector<int> pages{0, 1};
  if (modulesAndProcesses) {
    pages.insert(pages.end(), {2, 3});
  }
  if (cpuAndAssembler) {
    pages.insert(pages.end(), {4, 5});
  }
  return pages;
}

int pageOfTab(int tab, bool modulesAndProcesses) {
  // Tabs 0 and 1 always show themselves. Without modules and processes, tab 2 shows page 4 and tab
  // 3 shows page 5.
  return tab > 1 && !modulesAndProcesses ? tab + 2 : tab;
}

int tabOfPage(int page, bool modulesAndProcesses, bool cpuAndAssembler) {
  // The position of `page` among the present pages; page 4 with only the CPU pages added is tab 2.
  const std::vector<int> pages = presentPages(modulesAndProcesses, cpuAndAssembler);
  const auto at = std::ranges::find(pages, page);
  return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
}

int firstPage(int initialPage, bool modulesAndProcesses, bool cpuAndAssembler) {
  return tabOfPage(initialPage, modulesAndProcesses, cpuAndAssembler) < 0 ? 0 : initialPage;
}

}  // namespace zentralog
