/*
 * Builds the bug report text from a captured report and the options, and later splices extra
 * sections into it. composeReportPieces renders the seven pieces with the section composers.
 * ComposeReport joins them and stores the result as the current report, the last report and the
 * text to deliver. InsertCustomSection and InsertRequestSection each render one TLogItem section
 * and insert it after the general part through insertAfterGeneralPart, so ComposeReport has to
 * fill the texts first.
 */
#include "reporter/report/bug_report.h"

#include <algorithm>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/log/log_text.h"
#include "reporter/report/log_item.h"
#include "reporter/report/report_sections.h"

namespace zentralog {

namespace {

// Bit of ReportItems that switches the custom data section on.
constexpr unsigned kCustomDataItem = 47;

// Puts a rendered section after the general part and the line break that follows it.
void insertAfterGeneralPart(BugReportTexts& texts, const std::string& section) {
  // The 2 skips the CR LF that report() puts after the general part. Example: a 100-character
  // general part puts the section at index 102, just before the call stack. When a report is
  // shorter than that, std::min makes the section go at the end.
  const std::size_t at = texts.pieces.generalPart.size() + 2;
  for (std::string* report : {&texts.currentReport, &texts.lastReport}) {
    report->insert(std::min(at, report->size()), section);
  }
  // Adding the section to the general part moves the next insertion point behind it, so a second
  // section follows the first.
  texts.pieces.generalPart += section;
  texts.sendText = texts.currentReport;
}

}  // namespace

std::string ComposedReport::report() const {
  return generalPart + "\r\n" + callStack + modules + processes + assemblerTitle + "\r\n" +
         assemblerListing + "\r\n" + cpu;
}

ComposedReport composeReportPieces(const CapturedReport& report,
                                   const TZentraModuleOptions& options) {
  ComposedReport pieces;
  pieces.generalPart = composeGeneralPart(report, options);
  pieces.callStack = composeCallStackSection(report, options);
  pieces.modules = composeModulesSection(report, options);
  pieces.processes = composeProcessesSection(report, options);
  if (hasFlag(options.ReportFlags(), ReportFlag::kCpuAndAssembler)) {
    pieces.assemblerListing = report.assemblerListing;
    pieces.assemblerTitle = composeAssemblerTitle(options.Text(14), pieces.assemblerListing);
  } else {
    pieces.assemblerTitle = sectionTitleOnly(options.Text(14));
  }
  pieces.cpu = composeCpuSection(report, options);
  return pieces;
}

void ComposeReport(const CapturedReport& report, const TZentraModuleOptions& options,
                   BugReportTexts& texts) {
  texts.pieces = composeReportPieces(report, options);
  texts.currentReport = texts.pieces.report();
  texts.lastReport = texts.currentReport;
  texts.sendText = texts.currentReport;
}

std::string consoleText(std::string_view report, const TZentraModuleOptions& options) {
  return options.Text(4) + "\r\n\r\n" + std::string(report);
}

bool InsertCustomSection(BugReportTexts& texts, const std::vector<std::string>& lines,
                         const TZentraModuleOptions& options) {
  if (lines.empty() || !hasFlag(options.ReportItems(), kCustomDataItem)) {
    return false;
  }
  // Starting at 7 numbers this header 8, the one after the seven headers of the general part.
  TLogItem item(7);
  item.AddHeader(options.Text(91));
  for (const std::string& line : lines) {
    // Only the first '=' splits: "a=b=c" gives name "a" and value "b=c". A line without '=' is all
    // name with an empty value.
    const std::size_t equals = line.find('=');
    const std::string_view name = std::string_view(line).substr(0, equals);
    const std::string_view value = equals == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(line).substr(equals + 1);
    item.AddField(trimmed(name), trimmed(value), true);
  }
  insertAfterGeneralPart(texts, item.Render() + "\r\n");
  return true;
}

bool InsertRequestSection(BugReportTexts& texts, std::string_view text,
                          const TZentraModuleOptions& options) {
  if (text.empty()) {
    return false;
  }
  TLogItem item(7);
  item.AddHeader(options.Text(123));
  item.AddField("", text, true);
  insertAfterGeneralPart(texts, item.Render() + "\r\n");
  return true;
}

}  // namespace zentralog
