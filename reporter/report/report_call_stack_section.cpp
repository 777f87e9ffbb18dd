// The call-stack section of the bug report: the rows shown, grouped into thread blocks.
#include <algorithm>
#include <cstdio>
#include <string>

#include "reporter/callstack/stack_row_cells.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/report/report_sections.h"
#include "reporter/report/text_table.h"

namespace zentralog {

namespace {

constexpr std::size_t kAddressDigits = 16;

bool isShown(const TCodeLocation& row, std::uint8_t stackFlags) {
  switch (row.detail) {
    case dlLine:
      return true;
    case dlProcedure:
      return hasFlag(stackFlags, StackFlag::kShowProcedureRows);
    case dlUnit:
      return hasFlag(stackFlags, StackFlag::kShowUnitRows);
    default:
      return false;
  }
}

std::vector<std::string> cellsOf(const TStackRow& row) {
  TStackRowCells cells = stackRowCells(row);
  return {std::move(cells.address),   std::move(cells.module),    std::move(cells.unit),
          std::move(cells.className), std::move(cells.procedure), std::move(cells.line)};
}
// Every "Data" in a leak's type name is written with the options' word for it.
std::string leakTypeText(std::string type, const std::string& dataWord) {
  for (std::size_t at = type.find("Data"); at != std::string::npos;
       at = type.find("Data", at + dataWord.size())) {
    type.replace(at, 4, dataWord);
  }
  return type;
}

std::string blockTitle(const ReportStackRow& first, const CapturedReport& report,
                       const TZentraModuleOptions& options) {
  const TCodeLocation& row = first.location;
  if (first.leak) {
    const ReportLeak& leak = *first.leak;
    return "+" + options.Text(105) + ": " + options.Text(107) + "=" +
           leakTypeText(leak.type, options.Text(106)) + "; " + options.Text(108) + "=" +
           std::to_string(leak.totalSize) + "; " + options.Text(109) + "=" +
           std::to_string(leak.count);
  }
  std::string title;
  if (row.runningThread == 0) {
    title = options.Text(101);
  } else if (row.exceptionAddress != 0) {
    title = "*" + options.Text(99);
  } else {
    title = options.Text(100);
  }
  const auto thread = std::ranges::find(report.threads, row.threadId, &ReportThread::threadId);
  const bool known = thread != report.threads.end();
  const std::string priority =
      known && thread->priority ? std::to_string(*thread->priority) : std::string("??");
  title += ": " + options.Text(102) + "=" + std::to_string(row.threadId) + "; " +
           options.Text(103) + "=" + priority + "; " + options.Text(104) + "=" +
           (known ? thread->className : std::string());
  if (known && thread->isMain) {
    title += "; [" + options.Text(98) + "]";
  }
  return title;
}

bool startsBlock(const TCodeLocation& row, const TCodeLocation* previous) {
  return previous == nullptr || row.threadId != previous->threadId ||
         row.runningThread != previous->runningThread || row.exceptionAddress != 0;
}

}  // namespace

std::string composeCallStackSection(const CapturedReport& report,
                                    const TZentraModuleOptions& options) {
  TextTable table({options.Text(92), options.Text(93), options.Text(94), options.Text(95),
                   options.Text(96), options.Text(97)},
                  {kAddressDigits});
  std::vector<const ReportStackRow*> shown;
  if (report.stack) {
    for (const ReportStackRow& row : *report.stack) {
      if (isShown(row.location, options.StackFlags())) {
        shown.push_back(&row);
        table.addRow(cellsOf(row.location));
      }
    }
  }
  const std::size_t inner = table.lineWidth() - 2;
  const std::string separator = "|" + std::string(inner, '-') + "|\r\n";
  std::string text = table.titledHeader(options.Text(8));
  const TCodeLocation* previous = nullptr;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const TCodeLocation& row = shown[i]->location;
    if (startsBlock(row, previous)) {
      if (previous != nullptr) {
        text += separator;
        if (row.runningThread != 0) {
          text += "|" + std::string(inner, ' ') + "|\r\n";
        }
      }
      std::string title = blockTitle(*shown[i], report, options);
      title.resize(inner, ' ');
      text += "|" + title + "|\r\n" + separator;
    }
    text += table.line(table.rows()[i]);
    previous = &row;
  }
  return text + table.rule() + "\r\n\r\n";
}

}  // namespace zentralog
