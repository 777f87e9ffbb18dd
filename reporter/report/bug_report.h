// The bug report: its seven pieces, the report and console texts, and the sections inserted
// after the composition (custom information, the user's request).
#ifndef REPORTER_REPORT_BUG_REPORT_H_
#define REPORTER_REPORT_BUG_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "reporter/report/captured_report.h"

namespace zentralog {

class TZentraModuleOptions;

// The pieces, kept apart because the dialogs show them on separate pages.
struct ComposedReport {
  std::string generalPart;
  std::string callStack;
  std::string modules;
  std::string processes;
  std::string assemblerTitle;
  std::string assemblerListing;  // empty when `CpuAndAssembler` is off
  std::string cpu;

  // The pieces joined into the report.
  std::string report() const;
};

// The report texts the pipeline keeps until the next exception.
struct BugReportTexts {
  ComposedReport pieces;
  std::string currentReport;
  std::string lastReport;
  std::string sendText;  // the text to deliver
};

// Composes every piece from `report` with the texts and switches of `options`.
ComposedReport composeReportPieces(const CapturedReport& report,
                                   const TZentraModuleOptions& options);

// Composes the report and makes it the current and the last report and the text to deliver.
void ComposeReport(const CapturedReport& report, const TZentraModuleOptions& options,
                   BugReportTexts& texts);

// What a console program writes: the options' error text, an empty line and the report.
std::string consoleText(std::string_view report, const TZentraModuleOptions& options);

// Inserts section 8 with one field per "name=value" line (names and values trimmed) after
// the general part of the current and the last report, extends the general part and makes
// the current report the text to deliver. Nothing happens for no lines or when the custom
// data switch of `ReportItems` is off; returns whether a section was inserted.
bool InsertCustomSection(BugReportTexts& texts, const std::vector<std::string>& lines,
                         const TZentraModuleOptions& options);

// Inserts the "Request" section holding `text` the same way; nothing happens for an empty
// text.
bool InsertRequestSection(BugReportTexts& texts, std::string_view text,
                          const TZentraModuleOptions& options);

}  // namespace zentralog

#endif  // REPORTER_REPORT_BUG_REPORT_H_
