// Reading the description of the computer, its user and its operating system.
#ifndef REPORTER_REPORT_SYSTEM_FACTS_H_
#define REPORTER_REPORT_SYSTEM_FACTS_H_

#include <string>

#include "reporter/report/captured_report.h"

namespace zentralog {

// Every fact from its source on this system; a fact that cannot be read stays empty. The
// disk figures are those of the filesystem that holds `programFile`. Never throws; reads
// files and may open a display connection: not for signal handlers.
SystemFacts readSystemFacts(const std::string& programFile);

// The operating system's name (the PRETTY_NAME of os-release, from /etc, else from
// /usr/lib), as readSystemFacts gives it in osType; "" when neither names it. Reads at most
// two small files; never throws; not for signal handlers.
std::string readOperatingSystemName();

}  // namespace zentralog

#endif  // REPORTER_REPORT_SYSTEM_FACTS_H_
