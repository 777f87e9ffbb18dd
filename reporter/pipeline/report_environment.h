// The process environment variables that describe the exception being reported, which the
// option texts and the application's event handlers may refer to.
#ifndef REPORTER_PIPELINE_REPORT_ENVIRONMENT_H_
#define REPORTER_PIPELINE_REPORT_ENVIRONMENT_H_

#include <string>

namespace zentralog {

class TZentraModuleInfo;

// Adds the report's variables to the environment, empty, so that setting them later never
// moves the environment under a thread reading it. Runs at start-up, while the process has
// one thread. False when one could not be added.
[[nodiscard]] bool reserveReportEnvironment();

// Sets "_MainModuleName", "_MainModuleDesc", "_MainModuleVer" from `mainModule`,
// "_ExceptModuleName", "_ExceptModuleDesc", "_ExceptModuleVer" from `exceptionModule` (the
// file name without folder, the description and the version; empty for an unknown module),
// "_ExceptMsg", "_BugReport" and "_LineBreak" ("\r\n"). Threads may read the environment
// meanwhile. False when a value could not be stored (out of memory).
[[nodiscard]] bool setReportEnvironment(const TZentraModuleInfo* mainModule,
                                        const TZentraModuleInfo* exceptionModule,
                                        const std::string& message, const std::string& report);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_REPORT_ENVIRONMENT_H_
