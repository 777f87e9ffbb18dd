#include "reporter/pipeline/handled_exception_report.h"

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/thrown_exception.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/own_module.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {

namespace {

// Set while this thread reports an ending catch: the catch blocks of the report's own work
// end too.
thread_local bool t_reporting = false;

bool isWanted() {
  const TZentraModuleOptionsEx* options = registeredMainModuleOptions();
  return options != nullptr &&
         hasFlag(options->HandlingFlags(), HandlingFlag::kReportHandledExceptions) &&
         isCaptureActive();
}

bool runsReporterCode(const CaptureThreadState& state) {
  return t_reporting || isHandlingThread() || state.reporterCodeDepth != 0 ||
         state.raiseGuard.load(std::memory_order_relaxed) != 0;
}

// Marks the calling thread as reported; false when it already was or is not registered.
bool markReported(int32_t threadId) {
  TZentraThreadEntry entry;
  if (!threadRegistry().find(threadId, entry) || entry.reported) {
    return false;
  }
  return threadRegistry().setReported(threadId, true);
}

void reportCaughtException(const CaptureThreadState& state) {
  if (isCaughtExceptionRethrown()) {
    return;
  }
  const ExceptionObject exception = caughtException();
  if (!exception.isManageable()) {
    return;
  }
  if (!markReported(platform::currentThreadId())) {
    return;
  }
  CapturedArguments arguments;
  arguments.exception = exception;
  arguments.address = state.lastRaiseAddress;
  arguments.returnAddress = state.lastRaiseIsCall;
  arguments.module = currentModuleLoadAddress();
  TExceptNotifyParams params = paramsWithRaiseStack(arguments.address);
  params.handled = true;
  HandleCapturedException(arguments, std::move(params));
}

}  // namespace

void reportEndingCatch() {
  if (!isWanted()) {
    return;
  }
  const CaptureThreadState& state = currentCaptureThreadState();
  if (runsReporterCode(state)) {
    return;
  }
  // Nothing leaves the try statement, and its catch block ends before the flag clears.
  t_reporting = true;
  try {
    reportCaughtException(state);
  } catch (...) {
    ReportInternalFailure("DoneExcept");
  }
  t_reporting = false;
}

}  // namespace zentralog
