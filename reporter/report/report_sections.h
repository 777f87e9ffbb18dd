// The sections of the bug report, each composed from a captured report and the options'
// texts and switches.
#ifndef REPORTER_REPORT_REPORT_SECTIONS_H_
#define REPORTER_REPORT_REPORT_SECTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "reporter/report/captured_report.h"

namespace zentralog {

class TZentraModuleOptions;

// The six network texts: one entry per adapter, separated by " - ".
struct NetworkTexts {
  std::string addresses;
  std::string masks;
  std::string gateways;
  std::string firstDns;
  std::string secondDns;
  std::string dhcp;
};

// The adapters' entries: addresses padded to 000.000.000.000, "000.000.000.000" for a missing
// address or second name server, "ON" or "OFF" padded to the entries' width. Six empty texts
// without adapter information.
NetworkTexts formatNetwork(const std::optional<std::vector<ReportAdapter>>& adapters);

// One line per privilege: the name padded to 31 characters, " - ON" or " - OFF", CR LF.
std::string formatPrivileges(const std::vector<ReportPrivilege>& privileges);

// "ZentraLog 6.0.6", an empty line and the sections 1 to 7 with the fields that
// `ReportItems` shows.
std::string composeGeneralPart(const CapturedReport& report, const TZentraModuleOptions& options);

// The call-stack table with its thread blocks.
std::string composeCallStackSection(const CapturedReport& report,
                                    const TZentraModuleOptions& options);

// The modules table, or only its title when `ModulesAndProcesses` is off.
std::string composeModulesSection(const CapturedReport& report,
                                  const TZentraModuleOptions& options);

// The processes table, or only its title when `ModulesAndProcesses` is off.
std::string composeProcessesSection(const CapturedReport& report,
                                    const TZentraModuleOptions& options);

// The title over the assembler listing: `title`, ":" and a rule as long as the longest
// listing line or the title and one, whichever is longer (no final line break).
std::string composeAssemblerTitle(std::string_view title, std::string_view listing);

// The registers and the stack and memory dump, or only the title when `CpuAndAssembler` is
// off.
std::string composeCpuSection(const CapturedReport& report, const TZentraModuleOptions& options);

// A title with ":" and a rule of its length plus one, for a section that is switched off.
std::string sectionTitleOnly(std::string_view title);

}  // namespace zentralog

#endif  // REPORTER_REPORT_REPORT_SECTIONS_H_
