// Filling a captured report from the live process for the exception being handled.
#ifndef REPORTER_PIPELINE_LIVE_REPORT_CAPTURE_H_
#define REPORTER_PIPELINE_LIVE_REPORT_CAPTURE_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/saved_context.h"
#include "reporter/pipeline/exception_record.h"
#include "reporter/report/active_window_texts.h"
#include "reporter/report/captured_report.h"

namespace zentralog {

struct LiveReportInputs {
  const TZentraExceptionRecord* record = nullptr;
  std::string identity;
  const platform::SavedContext* context = nullptr;
  // The faulting thread's stack position, for the stack dump without a context.
  std::uintptr_t stackPosition = 0;
  // `ModulesAndProcesses`: the loaded modules are enumerated again and the running
  // processes listed; otherwise the modules known so far are reported.
  bool enumerateAgain = true;
  // `CpuAndAssembler`: the instructions around the exception address are listed.
  bool withAssembler = true;
  // The active window and focused control at the capture.
  ActiveWindowTexts activeWindow;
  // The threads as read while they were stopped; when absent, the registry's threads now.
  std::optional<std::vector<ReportThread>> threads;
};

// The report of `inputs.record` with the process's modules and processes, the computer's
// facts, the call-stack rows and the registered threads. Runs on the handling thread.
CapturedReport captureLiveReport(const LiveReportInputs& inputs);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_LIVE_REPORT_CAPTURE_H_
