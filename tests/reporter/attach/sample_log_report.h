// A complete bug report composed by the report code from a captured report filled by hand:
// general part, call stack with two threads and a leak block, modules, processes, assembler
// listing and the processor section.
#ifndef TESTS_REPORTER_ATTACH_SAMPLE_LOG_REPORT_H_
#define TESTS_REPORTER_ATTACH_SAMPLE_LOG_REPORT_H_

#include <string>

namespace zentralog {

class TZentraModuleOptions;

struct SampleReportSwitches {
  bool modulesAndProcesses = true;
  // The unit of the exception row is stored as "?p" and the Base64 of its name enciphered
  // with this password (when not empty), as a module whose debug data could not be
  // deciphered shows it.
  std::string encipheredUnitPassword;
};

std::string sampleLogReport(const SampleReportSwitches& switches = {});

}  // namespace zentralog

#endif  // TESTS_REPORTER_ATTACH_SAMPLE_LOG_REPORT_H_
