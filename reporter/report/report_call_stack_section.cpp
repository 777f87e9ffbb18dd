// The call-stack section of the bug report: the rows shown, grouped into thread blocks.
#include <algorithm>
#include <cstdio>
#include <string>

#include "reporter/callstack/stack_row_cells.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/report/report_sections.h"
#include "reporter/report/stack_blocks.h"
#include "reporter/report/text_table.h"

namespace zentralog {

namespace {

constexpr std::size_t kAddressDigits = 16;

// The cells come in the order of the six column titles, Text(92) to Text(97).
std::vector<std::string> cellsOf(const TStackRow& row) {
  TStackRowCells cells = stackRowCells(row);
  return {std::move(cells.address),   std::move(cells.module),    std::move(cells.unit),
          std::move(cells.className), std::move(cells.procedure), std::move(cells.line)};
}
}  // namespace

std::string composeCallStackSection(const CapturedReport& report,
                                    const TZentraModuleOptions& options) {
  TextTable table({options.Text(92), options.Text(93), options.Text(94), options.Text(95),
                   options.Text(96), options.Text(97)},
                  {kAddressDigits});
  // Holds the shown rows in the order they were added to the table, so index i here matches
  // table.rows()[i] below.
  std::vector<const ReportStackRow*> shown;
  if (report.stack) {
    for (const ReportStackRow& row : *report.stack) {
      if (isStackRowShown(row.location, options.StackFlags())) {
        shown.push_back(&row);
        table.addRow(cellsOf(row.location));
      }
    }
  }
  // The width between the two "|" borders of a table line.
  const std::size_t inner = table.lineWidth() - 2;
  const std::string separator = "|" + std::string(inner, '-') + "|\r\n";
  std::string text = table.titledHeader(options.Text(8));
  const TCodeLocation* previous = nullptr;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const TCodeLocation& row = shown[i]->location;
    // Between blocks comes a separator, plus an empty framed line when the new block's first row
    // has a nonzero runningThread.
    if (startsStackBlock(row, previous)) {
      if (previous != nullptr) {
        text += separator;
        if (row.runningThread != 0) {
          text += "|" + std::string(inner, ' ') + "|\r\n";
        }
      }
      std::string title = stackBlockTitle(*shown[i], report, options);
      // The title is padded or cut to the inner width, so its line closes with "|" in the border
      // column.
      title.resize(inner, ' ');
      text += "|" + title + "|\r\n" + separator;
    }
    text += table.line(table.rows()[i]);
    previous = &row;
  }
  // A closing rule and an empty line end the section. With no stack or no shown rows, only the
  // titled header and this rule remain.
  return text + table.rule() + "\r\n\r\n";
}

}  // namespace zentralog
