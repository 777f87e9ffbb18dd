// Which pages the detailed dialog has, in tab order, and how tabs and pages map.
#ifndef REPORTER_PAGES_PAGE_TABS_H_
#define REPORTER_PAGES_PAGE_TABS_H_

#include <vector>

namespace zentralog {

// The pages present, in tab order: General and Call Stack, then Modules and Processes when
// `modulesAndProcesses`, then Assembler and CPU when `cpuAndAssembler`.
std::vector<int> presentPages(bool modulesAndProcesses, bool cpuAndAssembler);

// The page a tab shows: tabs above 1 are pages 4 and 5 when `modulesAndProcesses` is off.
int pageOfTab(int tab, bool modulesAndProcesses);

// The tab that shows `page`, or -1 when that page is not present.
int tabOfPage(int page, bool modulesAndProcesses, bool cpuAndAssembler);

// The page the dialog opens with: `initialPage`, or General (0) when it is not present.
int firstPage(int initialPage, bool modulesAndProcesses, bool cpuAndAssembler);

}  // namespace zentralog

#endif  // REPORTER_PAGES_PAGE_TABS_H_
