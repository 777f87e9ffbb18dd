// The modules and processes sections of the bug report.
#include <algorithm>
#include <string>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/report/report_sections.h"
#include "reporter/report/text_table.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

constexpr std::size_t kHandleDigits = 16;

bool tablesShown(const TZentraModuleOptions& options) {
  return hasFlag(options.ReportFlags(), ReportFlag::kModulesAndProcesses);
}

std::string tableSection(const std::string& title, const TextTable& table) {
  return table.titledHeader(title) + table.body() + table.rule() + "\r\n\r\n";
}

}  // namespace

std::string sectionTitleOnly(std::string_view title) {
  return std::string(title) + ":\r\n" + std::string(title.size() + 1, '-');
}

std::string composeModulesSection(const CapturedReport& report,
                                  const TZentraModuleOptions& options) {
  if (!tablesShown(options)) {
    return sectionTitleOnly(options.Text(10)) + "\r\n\r\n";
  }
  TextTable table({options.Text(126), options.Text(127), options.Text(128), options.Text(129),
                   options.Text(130), options.Text(131), options.Text(132)},
                  {kHandleDigits});
  // The handle cells fill their column with leading zeros.
  const int handleDigits = static_cast<int>(table.width(0));
  for (const ReportModule& module : report.modules) {
    table.addRow({formatHex(module.handle, handleDigits), std::string(fileNameOf(module.fileName)),
                  module.description, module.version, std::to_string(module.size),
                  module.modified ? formatFileTime(*module.modified) : std::string(),
                  folderOf(module.fileName)});
  }
  return tableSection(options.Text(10), table);
}

std::string composeProcessesSection(const CapturedReport& report,
                                    const TZentraModuleOptions& options) {
  if (!tablesShown(options)) {
    return sectionTitleOnly(options.Text(12)) + "\r\n\r\n";
  }
  TextTable table({options.Text(133), options.Text(134), options.Text(135), options.Text(136),
                   options.Text(137), options.Text(138), options.Text(139), options.Text(140)},
                  {});
  for (const TZentraProcessInfo& process : report.processes) {
    table.addRow({std::to_string(process.id), std::string(fileNameOf(process.fileName)),
                  process.description, process.version, std::to_string(process.memory),
                  std::string(priorityName(process.priorityClass)),
                  formatCountOrUnknown(process.threads), folderOf(process.fileName)});
  }
  return tableSection(options.Text(12), table);
}

}  // namespace zentralog
