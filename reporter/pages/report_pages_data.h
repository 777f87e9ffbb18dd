// What the report pages of the detailed dialog show: the three report texts, the rows of the
// three lists, the tab and header texts and the switches that choose the pages. Plain data,
// so that it can travel to the dialog program as it is.
#ifndef REPORTER_PAGES_REPORT_PAGES_DATA_H_
#define REPORTER_PAGES_REPORT_PAGES_DATA_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reporter/config/dialog_placement.h"

namespace zentralog {

// Page indexes: 0 General, 1 Call Stack, 2 Modules, 3 Processes, 4 Assembler, 5 CPU.
enum class ReportPage : std::uint8_t {
  kGeneral = 0,
  kCallStack = 1,
  kModules = 2,
  kProcesses = 3,
  kAssembler = 4,
  kCpu = 5,
};
inline constexpr std::size_t kReportPageCount = 6;

// The icon of a list row, by its index in the list's image list.
enum class ListIcon : std::int8_t {
  kNone = -1,
  kLibrary = 0,
  kPackage = 1,
  kProgram = 2,
  kSource = 3,
};

// The location of a call-stack row as a listening development tool receives it.
struct SourceLocation {
  std::string unit;
  std::string className;
  std::string procedure;
  std::int32_t line = 0;       // 0: the row is not handed off
  std::int32_t offset = -1;    // lines from the procedure's start; -1 when not known
  double compilationDate = 0;  // of the row's module, days since 30 December 1899; 0 unknown
};

struct PageListColumn {
  std::string title;
  bool rightAligned = false;
};

// One row as it is added to a list: a plain row with its cells and icon, a thread header,
// or an empty separator row between two thread groups.
struct PageListRow {
  std::vector<std::string> cells;
  ListIcon icon = ListIcon::kNone;
  bool header = false;
  bool separator = false;
  std::string headerText;
  // The running-thread flag plus 2 × the exception-address flag of the group's first row.
  std::uint8_t headerColourKind = 0;
  SourceLocation location;  // call-stack rows only
};

struct PageList {
  TColumnSet columnSet = TColumnSet::kCallStack;  // where the column widths are kept
  std::vector<PageListColumn> columns;
  std::vector<PageListRow> rows;
};

// The faces and size the pages use; `charset` is the character set of the user's code page
// (0 Western), written into the rich text's font table.
struct PageFonts {
  std::string baseFace;
  std::string textFace;  // rich-text pages
  std::string listFace;  // list pages
  int basePointSize = 8;
  int charset = 0;
};

struct ReportPagesData {
  std::array<std::string, kReportPageCount> tabTexts;     // by page index: texts 5, 7, ... 15
  std::array<std::string, kReportPageCount> headerTexts;  // by page index: texts 6, 8, ... 16
  std::string generalText;                                // the report's general part
  std::string assemblerText;                              // the assembler listing
  std::string cpuText;                                    // the CPU section
  PageList callStack;
  PageList modules;
  PageList processes;
  bool modulesAndProcesses = false;
  bool cpuAndAssembler = false;
  bool customCaption = false;
  std::uint8_t initialPage = 0;  // a page index; a page that is not present opens General
  PageFonts fonts;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_REPORT_PAGES_DATA_H_
