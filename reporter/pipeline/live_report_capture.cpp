/*
 * Gathers what a report shows at the moment of a handling into one CapturedReport: program and
 * start-up facts, the exception's address, module, type and message, the active window, call stack
 * rows, threads, modules, optionally a fresh process list, registers, a memory dump and an
 * assembler listing. Every module lookup goes through the record's modules list, which is
 * enumerated again before the modules section only when enumerateAgain is set.
 */
#include "reporter/pipeline/live_report_capture.h"

#include <typeinfo>

#include "reporter/capture/external_exceptions.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/pipeline/live_report_facts.h"
#include "reporter/pipeline/reporter_startup_facts.h"
#include "reporter/report/system_facts.h"
#include "reporter/report/zentra_processes_list.h"
#include "reporter/x86/assembler_listing.h"

namespace zentralog {

namespace {

constexpr double kUnixEpochInBlockDays = 25569.0;
// 1 January 10000: later days (and no number at all) are a damaged date.
constexpr double kEndOfBlockDays = 2958466.0;

std::optional<DateTimeParts> dateOfBlockDays(double days) {
  // The negated test also rejects NaN, which fails every comparison, and rejects any value of 0 or
  // below.
  if (!(days > 0 && days < kEndOfBlockDays)) {
    return std::nullopt;
  }
  // Whole and partial days past the block's Unix-epoch day become seconds; 25570.5 gives 1.5 ×
  // 86400 = 129600 seconds after the epoch, and the cast truncates toward zero.
  const auto seconds = static_cast<std::int64_t>((days - kUnixEpochInBlockDays) * 86400.0);
  return localDateTime(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

// The exception's message; an access violation's names the module of the faulting
// instruction when one holds it.
std::string exceptionMessage(const ExceptionObject& exception, TZentraModulesList& modules) {
  // Only an exception whose dynamic type is exactly EAccessViolation gets the module-naming
  // message; derived types take reportedMessage.
  if (!exception.isValid() || *exception.type != typeid(EAccessViolation)) {
    return exception.reportedMessage();
  }
  const auto& fault = *static_cast<const EAccessViolation*>(exception.object);
  const TZentraModuleInfo* module = modules.LookupModuleOfAddress(fault.exceptionAddress());
  // When no module holds the faulting address, the module name passed is empty.
  return accessViolationMessage(fault.exceptionAddress(),
                                module != nullptr ? fileNameOf(module->fileName()) : "",
                                fault.isWrite(), fault.dataAddress());
}

}  // namespace

CapturedReport captureLiveReport(const LiveReportInputs& inputs) {
  const TZentraExceptionRecord& record = *inputs.record;
  TZentraModulesList& modules = *record.modules;
  const ReporterStartupFacts& startup = startupFacts();
  const auto now = std::chrono::system_clock::now();

  CapturedReport report;
  report.startDate = localDateTime(startup.startTime);
  report.exceptionDate = localDateTime(now);
  report.upTime = std::chrono::duration_cast<std::chrono::milliseconds>(now - startup.startTime);
  if (const TZentraModuleInfo* program =
          modules.LookupModuleOfAddress(reinterpret_cast<std::uintptr_t>(&captureLiveReport))) {
    report.programFile = program->fileName();
    report.programDescription = program->description();
    report.programVersion = program->version();
    report.compilationDate = dateOfBlockDays(program->compilationDate());
  }
  // The first argument is left out; with one argument or none, the parameter list stays empty.
  if (startup.arguments.size() > 1) {
    report.parameters.assign(startup.arguments.begin() + 1, startup.arguments.end());
  }

  report.exceptionAddress = record.address;
  if (const TZentraModuleInfo* module = modules.LookupModuleOfAddress(record.address)) {
    report.exceptionModuleFile = module->fileName();
    report.exceptionModuleDescription = module->description();
    report.exceptionModuleVersion = module->version();
  }
  report.exceptionType = record.exception.reportedClassName();
  report.exceptionMessage = exceptionMessage(record.exception, modules);
  report.errorId = inputs.identity;
  report.activeFormClass = inputs.activeWindow.formClass;
  report.activeFormText = inputs.activeWindow.formText;
  report.activeControlClass = inputs.activeWindow.controlClass;
  report.activeControlText = inputs.activeWindow.controlText;
  report.consoleProgram = isConsoleProgram();
  report.system = readSystemFacts(report.programFile);

  if (record.callStack != nullptr) {
    // The stack is engaged only when a call stack exists, so a missing call stack stays distinct
    // from an empty one.
    std::vector<ReportStackRow>& rows = report.stack.emplace();
    for (std::size_t i = 0; i < record.callStack->size(); ++i) {
      ReportStackRow row;
      row.location = (*record.callStack)[i];
      row.leak = row.location.leak;
      rows.push_back(std::move(row));
    }
  }
  // When no threads are given, the registry's threads are read now.
  report.threads = inputs.threads ? *inputs.threads : reportThreadsOfRegistry();

  if (inputs.enumerateAgain) {
    modules.EnumerateModules();
    TZentraProcessesList processes;
    processes.EnumerateProcesses();
    report.processes = processes.processes();
  }
  report.modules = reportModulesOf(modules);
  if (inputs.context != nullptr) {
    report.context = *inputs.context;
  }
  // The dump starts at the context's rsp when registers are known and rsp is nonzero, otherwise at
  // the given stack position.
  const std::uintptr_t stackPosition = inputs.context != nullptr && inputs.context->rsp != 0
                                           ? inputs.context->rsp
                                           : inputs.stackPosition;
  report.dump = readMemoryDump(stackPosition, record.address);
  if (inputs.withAssembler) {
    report.assemblerListing = BuildAssemblerSection(modules, record.address);
  }
  return report;
}

}  // namespace zentralog
