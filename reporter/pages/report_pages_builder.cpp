// The report pages' data, taken from the composed report and the captured rows.
#include "reporter/pages/report_pages_builder.h"

#include <algorithm>
#include <string>

#include "reporter/callstack/stack_row_cells.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/report/report_formatters.h"
#include "reporter/report/stack_blocks.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

// The fewest hex digits a module handle is shown with; the Modules list's first column title can
// make it wider.
constexpr std::size_t kHandleDigits = 16;

// A list of `set` with the columns titled by texts `firstText` on, right-aligned where
// `rightAligned` says so.
PageList listOf(const TZentraModuleOptions& options, TColumnSet set, int firstText,
                std::initializer_list<bool> rightAligned) {
  // Columns take consecutive option texts starting at `firstText`, one per flag. For example,
  // firstText 92 with six flags titles the columns with texts 92 to 97.
  PageList list;
  list.columnSet = set;
  int text = firstText;
  for (const bool right : rightAligned) {
    list.columns.push_back({options.Text(text++), right});
  }
  return list;
}

// A row detailed down to its line always gets the source icon, whatever its module. Otherwise the
// module's type decides, and a row without a module counts as unknown. Unknown types, like any
// type besides program and package, get the library icon.
ListIcon iconOfModuleType(const TStackRow& row) {
  if (row.detail == dlLine) {
    return ListIcon::kSource;
  }
  const TModuleType type = row.module != nullptr ? row.module->moduleType() : mtUnknown;
  switch (type) {
    case mtProgram:
      return ListIcon::kProgram;
    case mtPackage:
      return ListIcon::kPackage;
    default:
      return ListIcon::kLibrary;
  }
}

// Such rows are dropped from the call-stack list by callStackList.
bool isProgramUnitRow(const TStackRow& row) {
  return row.detail == dlUnit && row.module != nullptr && row.module->moduleType() == mtProgram;
}

// The offset is narrowed to 32 bits. The compilation date stays 0 (unknown) when the row has no
// module.
SourceLocation sourceLocationOf(const TStackRow& row) {
  return {row.unitName,
          row.className,
          row.procedureName,
          row.line,
          static_cast<std::int32_t>(row.linesFromProcedureStart),
          row.module != nullptr ? row.module->compilationDate() : 0.0};
}

// Columns use texts 92 to 97, with only the last (line) right-aligned. Without a stack the list
// has its columns and no rows.
PageList callStackList(const CapturedReport& report, const TZentraModuleOptions& options) {
  PageList list =
      listOf(options, TColumnSet::kCallStack, 92, {false, false, false, false, false, true});
  if (!report.stack) {
    return list;
  }
  // The last row actually listed, so rows that were skipped never start or split a block.
  const TCodeLocation* previous = nullptr;
  for (const ReportStackRow& stackRow : *report.stack) {
    const TStackRow& row = stackRow.location;
    if (!isStackRowShown(row, options.StackFlags()) || isProgramUnitRow(row)) {
      continue;
    }
    if (startsStackBlock(row, previous)) {
      // A separator goes before a new block's header only when a row is already listed and the new
      // block's first row is in a running thread.
      if (previous != nullptr && row.runningThread != 0) {
        list.rows.emplace_back().separator = true;
      }
      PageListRow& header = list.rows.emplace_back();
      header.header = true;
      header.headerText = stackBlockTitle(stackRow, report, options);
      // For example, a running thread with an exception address gives 1 + 2 = 3, and neither gives
      // 0.
      header.headerColourKind = static_cast<std::uint8_t>((row.runningThread != 0 ? 1 : 0) +
                                                          (row.exceptionAddress != 0 ? 2 : 0));
    }
    TStackRowCells cells = stackRowCells(row);
    PageListRow& line = list.rows.emplace_back();
    line.cells = {std::move(cells.address),   std::move(cells.module),    std::move(cells.unit),
                  std::move(cells.className), std::move(cells.procedure), std::move(cells.line)};
    line.icon = iconOfModuleType(row);
    line.location = sourceLocationOf(row);
    previous = &row;
  }
  return list;
}

// By the file's extension; the program file itself has none on this platform, so it is
// recognised by its path as well.
ListIcon iconOfModuleFile(const std::string& path, const std::string& programFile) {
  // Only ASCII letters are upper-cased, so the extension test ignores case. rfind takes the last
  // dot, so "a.b.bpl" gives ".BPL" and a package; a name without a dot has an empty extension.
  std::string name(fileNameOf(path));
  std::ranges::transform(name, name.begin(),
                         [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  const auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  if (extension == ".BPL" || extension == ".DPL") {
    return ListIcon::kPackage;
  }
  // The emptiness check keeps a module with an empty path from matching an empty program file.
  if (extension == ".EXE" || (!programFile.empty() && path == programFile)) {
    return ListIcon::kProgram;
  }
  return ListIcon::kLibrary;
}

PageList modulesList(const CapturedReport& report, const TZentraModuleOptions& options) {
  // Columns use texts 126 to 132, and the version and size columns are right-aligned.
  PageList list =
      listOf(options, TColumnSet::kModules, 126, {false, false, false, true, true, false, false});
  // The larger of 16 and the title's length in bytes; for example, a 20-byte title pads handles to
  // 20 digits.
  const int handleDigits =
      static_cast<int>(std::max(kHandleDigits, list.columns.front().title.size()));
  for (const ReportModule& module : report.modules) {
    PageListRow& row = list.rows.emplace_back();
    row.cells = {formatHex(module.handle, handleDigits),
                 std::string(fileNameOf(module.fileName)),
                 module.description,
                 module.version,
                 std::to_string(module.size),
                 module.modified ? formatFileTime(*module.modified) : std::string(),
                 folderOf(module.fileName)};
    row.icon = iconOfModuleFile(module.fileName, report.programFile);
  }
  return list;
}

PageList processesList(const CapturedReport& report, const TZentraModuleOptions& options) {
  // Columns use texts 133 to 140; version, memory, priority and thread count are right-aligned.
  PageList list = listOf(options, TColumnSet::kProcesses, 133,
                         {false, false, false, true, true, true, true, false});
  for (const TZentraProcessInfo& process : report.processes) {
    PageListRow& row = list.rows.emplace_back();
    row.cells = {std::to_string(process.id),
                 std::string(fileNameOf(process.fileName)),
                 process.description,
                 process.version,
                 std::to_string(process.memory),
                 std::string(priorityName(process.priorityClass)),
                 formatCountOrUnknown(process.threads),
                 folderOf(process.fileName)};
    // Every process row gets the program icon.
    row.icon = ListIcon::kProgram;
  }
  return list;
}

}  // namespace

ReportPagesData buildReportPagesData(const ComposedReport& pieces, const CapturedReport& report,
                                     const TZentraModuleOptions& options) {
  ReportPagesData data;
  // Page p takes its tab text from option text 5 + 2p and its header from 6 + 2p; for example, the
  // CPU page (5) uses texts 15 and 16.
  for (std::size_t page = 0; page < kReportPageCount; ++page) {
    data.tabTexts[page] = options.Text(5 + 2 * page);
    data.headerTexts[page] = options.Text(6 + 2 * page);
  }
  data.generalText = pieces.generalPart;
  data.assemblerText = pieces.assemblerListing;
  data.cpuText = pieces.cpu;
  data.callStack = callStackList(report, options);
  data.modules = modulesList(report, options);
  data.processes = processesList(report, options);
  data.modulesAndProcesses = hasFlag(options.ReportFlags(), ReportFlag::kModulesAndProcesses);
  data.cpuAndAssembler = hasFlag(options.ReportFlags(), ReportFlag::kCpuAndAssembler);
  data.customCaption = hasFlag(options.DialogFlags(), DialogFlag::kCustomCaption);
  data.initialPage = options.InitialPage();
  // The fonts follow the character set of the code set the system reports.
  data.fonts = pageFontsFor(charsetOfCodeset(report.system.osCharset));
  return data;
}

}  // namespace zentralog
