/*
 * Publishes the exception being reported as process environment variables:
 * reserveReportEnvironment registers every name in kNames at start-up, and setReportEnvironment
 * later fills them, using setModule for each module's three variables.
 */
#include "reporter/pipeline/report_environment.h"

#include "platform/process_environment.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/support/file_name_part.h"

namespace zentralog {

namespace {

// Must hold every name that setModule and setReportEnvironment write, so that each one is reserved
// before it is set.
constexpr const char* kNames[] = {"_MainModuleName",   "_MainModuleDesc",   "_MainModuleVer",
                                  "_ExceptModuleName", "_ExceptModuleDesc", "_ExceptModuleVer",
                                  "_ExceptMsg",        "_BugReport",        "_LineBreak"};

// A null module writes empty strings to all three variables, so nothing from an earlier report
// remains.
bool setModule(const char* name, const char* description, const char* version,
               const TZentraModuleInfo* module) {
  bool set = platform::setEnvironmentVariable(
      name, module != nullptr ? std::string(fileNamePart(module->fileName())) : "");
  // Using &= rather than && keeps setting the remaining variables after one fails; the result is
  // still false.
  set &=
      platform::setEnvironmentVariable(description, module != nullptr ? module->description() : "");
  set &= platform::setEnvironmentVariable(version, module != nullptr ? module->version() : "");
  return set;
}

}  // namespace

bool reserveReportEnvironment() {
  return platform::reserveEnvironmentVariables(kNames);
}

bool setReportEnvironment(const TZentraModuleInfo* mainModule,
                          const TZentraModuleInfo* exceptionModule, const std::string& message,
                          const std::string& report) {
  bool set = setModule("_MainModuleName", "_MainModuleDesc", "_MainModuleVer", mainModule);
  set &= setModule("_ExceptModuleName", "_ExceptModuleDesc", "_ExceptModuleVer", exceptionModule);
  set &= platform::setEnvironmentVariable("_ExceptMsg", message);
  set &= platform::setEnvironmentVariable("_BugReport", report);
  set &= platform::setEnvironmentVariable("_LineBreak", "\r\n");
  return set;
}

}  // namespace zentralog
