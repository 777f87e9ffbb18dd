// The reporter's start-up, before the program's own static initialisation, and its
// shut-down after `main`: reading the options block, becoming active and installing the
// interceptions, and removing them again.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/thread_end_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/fault_mapping_linux.h"
#include "reporter/capture/later_loaded_modules_linux.h"
#include "reporter/capture/process_phases.h"
#include "reporter/capture/raise_check.h"
#include "reporter/config/current_options.h"
#include "reporter/config/own_module.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/pipeline/address_space_reserve.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/framework_hooks.h"
#include "reporter/pipeline/handled_exception_report.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/pipeline/process_exception.h"
#include "reporter/pipeline/report_environment.h"
#include "reporter/pipeline/reporter_startup_facts.h"
#include "reporter/pipeline/stale_stack_clearing.h"
#include "reporter/threads/thread_registry.h"
#include "reporter/threads/thread_start_wrapper.h"
#include "reporter/threads/thread_suspend_linux.h"

namespace zentralog {

namespace {

std::terminate_handler g_previousTerminate = nullptr;

// Receives every captured exception on the thread that raised it.
void handOverCapture(const CapturedException& captured) {
  try {
    CapturedArguments arguments;
    arguments.exception = {captured.object, captured.type};
    arguments.address = captured.address;
    arguments.returnAddress = captured.returnAddress;
    arguments.catchKind = captured.catchKind;
    arguments.module = currentModuleLoadAddress();
    TExceptNotifyParams params;
    params.context = captured.context;
    params.stackLow = captured.stackLow;
    params.stackTop = captured.stackTop;
    params.threadId = captured.threadId;
    if (captured.origin == CaptureOrigin::kThreadBody) {
      // Reported now with the stack kept when it was raised.
      arguments.catchKind = CatchKind::kOrdinary;
      params.preparedStack = takeKeptCallStack(captured.threadId);
    }
    HandleCapturedException(arguments, std::move(params));
  } catch (...) {
    ReportInternalFailure("CaptureSink");
  }
}

// The last chance: an exception that ends the program and was not reported at its raise
// is reported now. Then the thread ends with exit code 1, the whole program when it is the
// main thread, without the runtime's own message and abort: the report already told. The
// standard streams are flushed first so that a console report is complete.
[[noreturn]] void lastChanceHandler() {
  try {
    const ExceptionObject exception = caughtException();
    const LastRaised last = lastRaised();
    if (exception.isManageable() &&
        (last.address == 0 || last.address != pipelineHistory().lastHandledAddress)) {
      CapturedArguments arguments;
      arguments.exception = exception;
      arguments.address = last.address;
      arguments.returnAddress = last.returnAddress;
      arguments.module = currentModuleLoadAddress();
      HandleCapturedException(arguments, TExceptNotifyParams{});
    }
  } catch (...) {
    ReportInternalFailure("LastChance");
  }
  std::fflush(nullptr);
  platform::endCallingThreadAtOnce(1);
}

void removeReporter() {
  {
    // Waits for a handling in progress.
    const std::lock_guard<std::recursive_mutex> guard(handlingLock());
    setCaptureActive(false);
  }
  installCaptureSink(nullptr);
  installRaiseListener(nullptr);
  installCatchEndListener(nullptr);
  setMainModuleOptions(nullptr);
  std::set_terminate(g_previousTerminate);
  removeFaultMapping();
  releaseAddressSpace();
}

// A handling still under way on another thread (a freeze report whose dialog is open) ends
// before the exit handlers destroy what it works with. Not on a thread that takes part in a
// handling: it would wait for itself.
void waitForRunningHandling() {
  if (isHandlingThread()) {
    return;
  }
  const std::lock_guard<std::recursive_mutex> guard(handlingLock());
}

void finaliseReporter() {
  runProtectedStep("ExceptionLog.Done", &removeReporter);
}

void installReporter() {
  recordStartupFacts();
  TZentraModulesList& modules = processModules();
  TZentraModuleInfo* program =
      modules.LookupModuleOfAddress(reinterpret_cast<std::uintptr_t>(&installReporter));
  if (program == nullptr || !program->hasOptionsBlock()) {
    return;
  }
  setMainModuleOptions(&program->options());
  reserveAddressSpace();
  registerCurrentThread();
  if (!reserveReportEnvironment()) {
    ReportWarning(eeNone, "[Start-up] cannot add the report's environment variables");
  }
  if (!installThreadSuspension()) {
    ReportWarning(eeNone,
                  "[Start-up] cannot install the thread suspension: other threads "
                  "will not be stopped or their stacks read");
  }
  installCaptureSink(&handOverCapture);
  // Each new raise of a thread may be reported again once it is handled.
  installRaiseListener(
      [](std::int32_t threadId) { threadRegistry().setReported(threadId, false); });
  installCatchEndListener(&reportEndingCatch);
  // The first later load then reads the import slots of the modules it brings, not those of
  // the modules the program started with.
  markModulesLoadedWithProgram();
  setCaptureActive(true);
  g_previousTerminate = std::set_terminate(&lastChanceHandler);
  if (!installFaultMapping()) {
    ReportWarning(eeNone,
                  "[Start-up] cannot install the fault mapping: processor faults "
                  "will not be reported");
  }
  installFrameworkHooks(program->handle(), program->locations());
  addFinalisationListener(&waitForRunningHandling);
  std::atexit(&finaliseReporter);
}

}  // namespace

}  // namespace zentralog

// Runs before the program's own static initialisation.
__attribute__((constructor(101))) static void startZentraLog() {
  zentralog::runProtectedStep("ExceptionLog.Init", &zentralog::installReporter);
  zentralog::clearStackBelow();
}
