#include "reporter/pipeline/process_exception.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/thread_identity_linux.h"
#include "reporter/attach/screenshot.h"
#include "reporter/attach/temporary_files.h"
#include "reporter/callstack/call_stack_identity.h"
#include "reporter/callstack/call_stack_scan.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/log/current_log.h"
#include "reporter/pages/report_pages_builder.h"
#include "reporter/pipeline/after_error_action.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/exception_dialogs.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/exception_record.h"
#include "reporter/pipeline/live_report_capture.h"
#include "reporter/pipeline/live_report_facts.h"
#include "reporter/pipeline/pipeline_delivery.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/pipeline/report_environment.h"
#include "reporter/pipeline/reporter_startup_facts.h"
#include "reporter/pipeline/send_thread.h"
#include "reporter/pipeline/zentra_log_events.h"
#include "reporter/report/bug_report.h"
#include "reporter/threads/thread_registry.h"
#include "reporter/threads/thread_suspend_linux.h"
#include "reporter/ui/dialog_session.h"
#include "reporter/ui/gui_thread_services.h"

namespace zentralog {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::chrono::milliseconds kSuspendTimeout{200};

enum THandlerType : std::uint8_t { htNone = 0, htApplication = 1, htReporter = 2 };

struct PipelineState {
  std::int32_t step = 0;
  bool continueFlag = true;
  bool actionResult = true;
  bool retry = false;
  std::uint8_t dialogMode = 0;
  bool dialogFromFilter = false;
  bool sendChoice = false;
  bool screenshotChoice = false;
  bool copyChoice = false;
  bool duplicate = false;
  // The report is to be sent, as computed after the dialog.
  bool mustSend = false;
  // The screenshot's temporary file was written for the delivery.
  bool screenshotSaved = false;
  // The pipeline runs on the faulting thread itself.
  bool inlineHandling = false;
  // The report goes to a delivery thread, which takes over the duties after the delivery.
  bool sendInThread = false;
  std::time_t errorTime = 0;
  // What the detailed dialog's pages show.
  ReportPagesData pages;
  // The detailed dialog was the first dialog shown for this exception.
  bool detailedDialogShown = false;
  bool countedInLog = false;  // the duplicate check raised the count of this error's entry
  std::deque<Clock::time_point> errorTimes;
  std::vector<std::string> customData;
  BugReportTexts texts;
  std::string customErrorMessage;
  PipelineHistory history;
  std::unique_ptr<TZentraStackList> callStack;
  std::unique_ptr<TZentraStackList> keptCallStack;
  std::int32_t keptThreadId = 0;
  TZentraExceptionRecord record;
  std::unique_ptr<TZentraModuleOptions> optionsInForce;
};

PipelineState& pipeline() {
  static PipelineState state;
  return state;
}

// The state lock guards what is read outside a handling (history, kept stacks).
std::mutex& stateLock() {
  static std::mutex lock;
  return lock;
}

// Steps 101 to 103: the options of the module holding the address, else of the caller's
// module, else of the main program; the main program's when `UseMainModuleOptions` is set.
void chooseOptionsInForce(PipelineState& state, std::uintptr_t address, std::uintptr_t module) {
  TZentraModulesList& modules = processModules();
  const TZentraModuleOptions* chosen = nullptr;
  state.step = 101;
  if (const TZentraModuleInfo* info = modules.LookupModuleOfAddress(address);
      info != nullptr && info->hasOptionsBlock()) {
    chosen = &info->options();
  }
  state.step = 102;
  if (chosen == nullptr && module != 0) {
    if (const TZentraModuleInfo* info = modules.LookupModule(module);
        info != nullptr && info->hasOptionsBlock()) {
      chosen = &info->options();
    }
  }
  state.step = 103;
  const TZentraModuleOptions& main = CurrentZentraLogOptions();
  if (chosen == nullptr || hasFlag(chosen->HandlingFlags(), HandlingFlag::kUseMainModuleOptions)) {
    chosen = &main;
  }
  // Made anew each time: the log is named after the chosen options' module.
  state.optionsInForce = std::make_unique<TZentraModuleOptions>(chosen->ModuleFileName(), false);
  state.optionsInForce->Assign(chosen);
  state.step = 104;
}

struct FilterDecision {
  THandlerType handler = htReporter;
  TAfterErrorAction action = eaNone;
};

// Step 201: the first active filter that matches decides.
FilterDecision applyFilters(PipelineState& state, const TZentraModuleOptions& options,
                            const ExceptionObject& exception, bool handled) {
  FilterDecision decision;
  for (const TZentraExceptionFilter& filter : options.Filters()) {
    const bool kindMatches = filter.FilterExceptionKind == 0 ||
                             (filter.FilterExceptionKind == 1 && handled) ||
                             (filter.FilterExceptionKind == 2 && !handled);
    if (!filter.FilterActive || !kindMatches || !exception.descendsFrom(filter.FilterClassName)) {
      continue;
    }
    decision.action = static_cast<TAfterErrorAction>(filter.FilterAction);
    decision.handler = static_cast<THandlerType>(filter.FilterHandler);
    static constexpr std::uint8_t kDialogOfFilter[] = {0, 0, 1, 2, 3};
    state.dialogMode = filter.FilterDialog == 1 || filter.FilterDialog > 4
                           ? options.DialogMode()
                           : kDialogOfFilter[filter.FilterDialog];
    state.dialogFromFilter = true;
    if (!filter.FilterMessage.empty()) {
      state.customErrorMessage = filter.FilterMessage;
    }
    break;
  }
  return decision;
}

bool deliveryConfigured(const TZentraModuleOptions& options) {
  return options.MailSendMode() != 0 || options.WebSendMode() != 0;
}

bool ReportMustBeSent(const PipelineState& state, const TZentraModuleOptions& options) {
  return deliveryConfigured(options) && !state.duplicate &&
         (state.sendChoice || options.DialogMode() == 0);
}

void presetUserChoices(PipelineState& state, const TZentraModuleOptions& options) {
  state.sendChoice = deliveryConfigured(options);
  state.screenshotChoice = hasFlag(options.SendFlags(), SendFlag::kAttachScreenshot);
  state.copyChoice = false;
}

// The duplicate flag from the log: with `countIt`, a duplicate's count is raised.
void checkDuplicate(PipelineState& state, bool countIt) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  if (!hasFlag(options.ReportFlags(), ReportFlag::kCountDuplicates)) {
    state.duplicate = false;
    state.countedInLog = false;
    return;
  }
  const DuplicateCheckResult result =
      checkDuplicateInLog(logPathOf(options), state.history.identity, countIt);
  state.duplicate = result.duplicate;
  if (countIt) {
    state.countedInLog = result.duplicate && result.ok;
  }
}

// Runs `procedure` on the capturing thread, then checks the log for a duplicate again.
void runEventThenRecheck(PipelineState& state, const std::function<void()>& procedure) {
  RunEvent(procedure);
  checkDuplicate(state, false);
}

void actionEvent(PipelineState& state, std::uint8_t action) {
  runEventThenRecheck(state,
                      [&] { dispatchActionNotify(state.record, action, state.actionResult); });
}

std::string withoutControlCharacters(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') {
      c = ' ';
    }
  }
  return text;
}

// Step 706: the variables the option texts may refer to.
void setEnvironmentVariables(const PipelineState& state) {
  TZentraModulesList& modules = processModules();
  if (!setReportEnvironment(
          modules.LookupModuleOfAddress(reinterpret_cast<std::uintptr_t>(&pipeline)),
          modules.LookupModuleOfAddress(state.record.address),
          state.record.exception.reportedMessage(), state.texts.currentReport)) {
    ReportWarning(eeNone, "[Environment] cannot set the report's environment variables");
  }
}

// Appends the rows of the creator stack copy of `threadId`, if the registry has one.
void appendCreatorRows(TZentraStackList& list, std::int32_t threadId) {
  TZentraThreadEntry entry;
  if (!threadRegistry().find(threadId, entry) || entry.creatorStackCopySize < 8) {
    return;
  }
  TStackScanParams params;
  params.stackLow = reinterpret_cast<std::uintptr_t>(entry.creatorStackCopy.get());
  params.stackHigh = params.stackLow + entry.creatorStackCopySize - 8;
  params.runningThread = 0;
  params.threadId = static_cast<std::uint32_t>(entry.creatorThreadId);
  ScanStack(processModules(), list, params);
}

bool isMainThread(std::int32_t threadId) {
  return threadId == startupFacts().mainThreadId;
}

// The main thread and the threads that have a thread object (a thread class's threads).
bool isLibraryThread(const TZentraThreadEntry& entry) {
  return isMainThread(entry.threadId) || entry.threadObject != nullptr;
}

// The registered threads other than the faulting and the current one that `select` takes.
template <typename Select>
std::vector<TZentraThreadEntry> otherThreads(std::int32_t faultingThread, Select select) {
  std::vector<TZentraThreadEntry> chosen;
  const std::int32_t current = platform::currentThreadId();
  for (TZentraThreadEntry& entry : threadRegistry().snapshot()) {
    if (entry.threadId != faultingThread && entry.threadId != current && select(entry)) {
      chosen.push_back(std::move(entry));
    }
  }
  return chosen;
}

// Step 13.5: the stacks of the other threads that `StackFlags` selects, each read from its
// registers while it was stopped, with its creator's rows.
void appendOtherThreads(TZentraStackList& list, const TZentraModuleOptions& options,
                        std::int32_t faultingThread) {
  const bool library = hasFlag(options.StackFlags(), StackFlag::kStackOfLibraryThreads);
  const bool other = hasFlag(options.StackFlags(), StackFlag::kStackOfOtherThreads);
  const std::vector<TZentraThreadEntry> threads = otherThreads(
      faultingThread,
      [&](const TZentraThreadEntry& entry) { return isLibraryThread(entry) ? library : other; });
  std::vector<ThreadContextCapture> captures(threads.size());
  for (std::size_t i = 0; i < threads.size(); ++i) {
    captures[i].threadId = threads[i].threadId;
  }
  { const ScopedThreadSuspension suspension(captures, kSuspendTimeout); }
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const platform::SavedContext& context = captures[i].context;
    if (!captures[i].stopped || context.rip == 0 || context.rsp == 0 ||
        threads[i].stackTop <= context.rsp) {
      continue;
    }
    TStackScanParams params;
    params.stackLow = context.rsp;
    params.stackHigh = threads[i].stackTop - 8;
    params.threadId = static_cast<std::uint32_t>(threads[i].threadId);
    ScanStack(processModules(), list, params);
    appendCreatorRows(list, threads[i].threadId);
  }
}

// Step 13.7: the threads that the suspension switches select are stopped and the report's
// list of threads is completed while they stand still; they are resumed before the report
// is composed, as composing allocates, enumerates modules and writes files, and a thread
// stopped inside the allocator, the loader or stdio would hold a lock that composing needs.
// Nullopt when no thread is to be stopped.
std::optional<std::vector<ReportThread>> threadsWhileSuspended(const TZentraModuleOptions& options,
                                                               std::int32_t faultingThread) {
  const std::uint16_t flags = options.HandlingFlags();
  const bool library = hasFlag(flags, HandlingFlag::kSuspendLibraryThreads);
  const bool keepMain = hasFlag(flags, HandlingFlag::kKeepMainThreadRunning);
  const bool other = hasFlag(flags, HandlingFlag::kSuspendOtherThreads);
  if (!library && !other) {
    return std::nullopt;
  }
  std::vector<ThreadContextCapture> captures;
  for (const TZentraThreadEntry& entry :
       otherThreads(faultingThread, [&](const TZentraThreadEntry& thread) {
         if (!isLibraryThread(thread)) {
           return other;
         }
         return library && !(keepMain && isMainThread(thread.threadId));
       })) {
    captures.push_back({entry.threadId, false, {}});
  }
  std::vector<ReportThread> threads = registeredReportThreads();
  {
    const ScopedThreadSuspension suspension(captures, kSuspendTimeout);
    readUnknownPriorities(threads);
  }
  return threads;
}

// Writing the log with its events and retries.
void writeLogWithEvents(PipelineState& state) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  state.actionResult = true;
  actionEvent(state, atBeforeLog);
  do {
    LogWriteRequest request;
    request.path = logPathOf(options);
    request.report = state.texts.currentReport;
    // A duplicate that another process logged after the counting check is counted when the
    // log is written; one that the check counted is not written again.
    request.duplicate = state.countedInLog;
    request.countDuplicates = hasFlag(options.ReportFlags(), ReportFlag::kCountDuplicates);
    request.fingerprint = state.history.identity;
    request.limit = options.LogErrorCount();
    request.keepEntireLog = hasFlag(options.SendFlags(), SendFlag::kSendEntireLog);
    request.save = state.actionResult;
    const LogWriteResult written = writeReportToLog(request);
    if (!written.ok) {
      ReportWarning(eeLogError, "[Log] " + written.error);
      state.actionResult = false;
    } else if (request.keepEntireLog) {
      state.texts.sendText = written.entireLog;
    }
    state.retry = false;
    if (!state.actionResult) {
      runEventThenRecheck(state, [&] { dispatchErrorNotify(state.record, 3, state.retry); });
    }
  } while (state.retry);
  actionEvent(state, atAfterLog);
}

// Step 13.18 for a console program: the console text on standard output.
void writeConsoleText(const PipelineState& state) {
  try {
    const std::string text = consoleText(state.texts.currentReport, *state.optionsInForce);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      throw std::runtime_error("cannot write to standard output");
    }
  } catch (...) {
    ReportSectionFailure(eeShowError, "Console");
  }
}

// The burst rule: the configured number of errors within the configured minutes.
void applyBurstRule(const std::deque<Clock::time_point>& errorTimes,
                    TZentraModuleOptions& options) {
  if (options.BurstAction() == 0 || options.BurstCount() <= 0 ||
      errorTimes.size() != static_cast<std::size_t>(options.BurstCount()) ||
      errorTimes.back() - errorTimes.front() > std::chrono::minutes(options.BurstMinutes())) {
    return;
  }
  RequestAfterErrorAction(static_cast<TAfterErrorAction>(options.BurstAction()), options);
}

// A stack scan of the faulting thread: of the copy of its stack taken at the raise when
// there is one, else of the stack itself.
std::unique_ptr<TZentraStackList> scanFaultingStack(const PipelineState& state,
                                                    const TExceptNotifyParams& params) {
  TStackScanParams scan;
  scan.startAddress = state.record.address;
  scan.threadId = static_cast<std::uint32_t>(params.threadId);
  if (params.raiseStack.size() >= 8) {
    scan.stackLow = reinterpret_cast<std::uintptr_t>(params.raiseStack.data());
    scan.stackHigh = scan.stackLow + params.raiseStack.size() - 8;
  } else {
    scan.stackLow = params.stackLow;
    scan.stackHigh = params.stackTop >= 8 ? params.stackTop - 8 : 0;
  }
  return BuildCallStack(processModules(), scan);
}

// Step 4: the faulting thread's call stack (the one prepared at the raise, else a scan) and
// its identity.
void captureFaultingCallStack(PipelineState& state, const CapturedArguments& arguments,
                              TExceptNotifyParams& params) {
  state.step = 4;
  state.callStack =
      params.preparedStack ? std::move(params.preparedStack) : scanFaultingStack(state, params);
  state.record.callStack = state.callStack.get();
  const std::lock_guard<std::mutex> guard(stateLock());
  state.history.identity =
      callStackIdentity(arguments.exception.reportedClassName(), *state.callStack);
}

// Step 4, for a thread's catch-all: the stack waits for the thread's own report
// (takeKeptCallStack) instead of being reported now.
void keepCallStack(PipelineState& state, std::int32_t threadId) {
  const std::lock_guard<std::mutex> guard(stateLock());
  state.keptCallStack = std::move(state.callStack);
  state.keptThreadId = threadId;
  state.record.callStack = nullptr;
}

// Steps 7 to 706: the live report composed into the report texts, the duplicate check
// (which counts a duplicate) and the variables for the option texts.
void composeLiveReport(PipelineState& state, const TExceptNotifyParams& params,
                       std::optional<std::vector<ReportThread>> threads) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  state.step = 7;
  LiveReportInputs inputs;
  inputs.threads = std::move(threads);
  inputs.record = &state.record;
  inputs.identity = state.history.identity;
  inputs.context = params.context;
  inputs.stackPosition = params.stackLow;
  inputs.enumerateAgain = hasFlag(options.ReportFlags(), ReportFlag::kModulesAndProcesses);
  inputs.withAssembler = hasFlag(options.ReportFlags(), ReportFlag::kCpuAndAssembler);
  inputs.activeWindow = params.activeWindow;
  const CapturedReport report = captureLiveReport(inputs);
  state.step = 702;
  ComposeReport(report, options, state.texts);
  state.record.bugReport = state.texts.currentReport;
  try {
    state.pages = buildReportPagesData(state.texts.pieces, report, options);
  } catch (...) {
    // The dialog then shows empty pages; the report itself is complete.
    state.pages = ReportPagesData{};
    ReportSectionFailure(eeShowError, "Pages");
  }
  state.step = 704;
  checkDuplicate(state, true);
  state.step = 705;
  clearLastWarning();
  state.step = 706;
  setEnvironmentVariables(state);
}

// Step 8, with a burst action: the time of this error joins those of the last
// `BurstCount` errors.
void rememberErrorTime(PipelineState& state, const TZentraModuleOptions& options) {
  if (options.BurstAction() == 0) {
    return;
  }
  state.errorTimes.push_back(Clock::now());
  while (state.errorTimes.size() > static_cast<std::size_t>(std::max(options.BurstCount(), 0))) {
    state.errorTimes.pop_front();
  }
}

// Step 8: the application's custom data as a section of the report.
void addCustomData(PipelineState& state) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  state.customData.clear();
  runEventThenRecheck(state, [&] { dispatchCustomDataRequest(state.record, state.customData); });
  if (InsertCustomSection(state.texts, state.customData, options)) {
    state.record.bugReport = state.texts.currentReport;
  }
}

// Steps 9 and 10: the error counted, its message and report kept in the history.
void recordInHistory(PipelineState& state, const CapturedArguments& arguments) {
  state.step = 9;
  const std::lock_guard<std::mutex> guard(stateLock());
  ++state.history.handledErrors;
  state.step = 10;
  state.history.lastExceptionMessage =
      withoutControlCharacters(arguments.exception.reportedMessage());
  state.history.lastBugReport = state.texts.lastReport;
}

// The user's answers that change the report: the e-mail address typed in the compact
// dialog and the steps that reproduce the error.
void applyDialogAnswers(PipelineState& state, const TDialogState& dialog) {
  TZentraModuleOptions& options = *state.optionsInForce;
  if (!dialog.userEmail.empty()) {
    options.SetSmtpFrom(dialog.userEmail);
    for (std::string* text : {&state.texts.currentReport, &state.texts.lastReport,
                              &state.texts.sendText, &state.texts.pieces.generalPart}) {
      *text = withUserEmail(std::move(*text), dialog.userEmail);
    }
  }
  if (!dialog.reproduceText.empty()) {
    InsertRequestSection(state.texts, dialog.reproduceText, options);
  }
  state.record.bugReport = state.texts.currentReport;
}

TDialogState dialogStateOf(const PipelineState& state) {
  TDialogState dialog;
  dialog.effectiveMode = state.dialogMode;
  dialog.sendChoice = state.sendChoice;
  dialog.screenshotChoice = state.screenshotChoice;
  dialog.copyChoice = state.copyChoice;
  return dialog;
}

TDialogSubject dialogSubjectOf(const PipelineState& state) {
  TDialogSubject subject;
  subject.message = state.customErrorMessage.empty() ? state.record.exception.reportedMessage()
                                                     : state.customErrorMessage;
  subject.duplicate = state.duplicate;
  subject.handledErrors = state.history.handledErrors;
  subject.pages = state.pages;
  // Sections inserted since the report was composed belong on the General page too.
  subject.pages.generalText = state.texts.pieces.generalPart;
  return subject;
}

// Shows the dialog again while it leaves a dialog mode behind (the compact dialog's link
// leads to the detailed dialog). False when nothing could be shown.
bool runDialogLoop(PipelineState& state, TDialogState& dialog) {
  TZentraModuleOptions& options = *state.optionsInForce;
  const TDialogSubject subject = dialogSubjectOf(state);
  TDialogEvents events;
  events.customButton = [&state] {
    bool close = false;
    runEventThenRecheck(state, [&] { dispatchCustomButtonClick(state.record, close); });
    return close;
  };
  events.actionChosen = [&state] {
    bool execute = true;
    runEventThenRecheck(state,
                        [&] { dispatchActionNotify(state.record, atTerminateOrRestart, execute); });
    return !execute;
  };
  bool beep = true;
  while (dialog.effectiveMode != 0) {
    if (!ShowExceptionDialog(beep, dialog, options, subject, events)) {
      return false;
    }
    beep = false;
  }
  return true;
}

// Step 13: the dialog, or what stands in for it. True when the framework's own message has
// to show the exception (no dialog could be shown).
bool showDialog(PipelineState& state, const CapturedArguments& arguments) {
  state.step = 13;
  if (arguments.kind != ekWebRequest && isConsoleProgram()) {
    writeConsoleText(state);
    return false;
  }
  state.detailedDialogShown = state.dialogMode == 3;
  TDialogState dialog = dialogStateOf(state);
  bool seen = true;
  try {
    seen = runDialogLoop(state, dialog);
  } catch (...) {
    ReportSectionFailure(eeShowError, "GUI");
  }
  state.sendChoice = dialog.sendChoice;
  state.screenshotChoice = dialog.screenshotChoice;
  state.copyChoice = dialog.copyChoice;
  if (dialog.actionRequested) {
    RequestAfterErrorAction(
        static_cast<TAfterErrorAction>(state.optionsInForce->AfterErrorAction()),
        *state.optionsInForce);
  }
  applyDialogAnswers(state, dialog);
  return !seen;
}

// Step 19: after the detailed dialog, the steps that reproduce the error.
void askReproduceSteps(PipelineState& state) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  if (!state.detailedDialogShown ||
      !hasFlag(options.ReportFlags(), ReportFlag::kAskReproduceSteps) || isConsoleProgram() ||
      state.duplicate || !(state.sendChoice || options.SaveLog())) {
    return;
  }
  TDialogState dialog = dialogStateOf(state);
  ShowRequestDialog(dialog, options, dialogSubjectOf(state));
  applyDialogAnswers(state, dialog);
}

// Step 11: the program's main window brought to the front through its GUI thread.
void bringProgramToFront(PipelineState& state, const CapturedArguments& arguments) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  const bool windowed =
      arguments.kind == ekApplication || (arguments.kind == ekGeneral && !isConsoleProgram());
  const bool sendDialog = ReportMustBeSent(state, options) &&
                          (hasFlag(options.SendFlags(), SendFlag::kShowSendDialog) ||
                           hasFlag(options.SendFlags(), SendFlag::kAttachScreenshot));
  const TGuiThreadServices* services = guiThreadServices();
  if (!windowed || services == nullptr || (options.DialogMode() == 0 && !sendDialog)) {
    return;
  }
  RunEvent([services] { services->bringMainWindowToFront(); });
}

// Step 15: the report on the clipboard when the user chose to copy it, put there by the
// program's GUI thread (the program owns the clipboard's contents).
void copyReportToClipboard(const PipelineState& state) {
  if (state.copyChoice) {
    copyToProgramClipboard(state.texts.currentReport);
  }
}

// Steps 11 to 14: the user's choices, preset without a dialog, else between the dialog's
// events. True when the framework's own message has to show the exception.
bool presentToUser(PipelineState& state, const CapturedArguments& arguments) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  state.step = 11;
  if (!state.dialogFromFilter) {
    state.dialogMode = options.DialogMode();
  }
  if (state.dialogMode == 0) {
    presetUserChoices(state, options);
    return false;
  }
  state.step = 12;
  state.actionResult = true;
  actionEvent(state, atBeforeDialog);
  presetUserChoices(state, options);
  const bool frameworkMessage = state.actionResult && showDialog(state, arguments);
  state.step = 14;
  actionEvent(state, atAfterDialog);
  askReproduceSteps(state);
  return frameworkMessage;
}

// The module of the program that carries this reporter; null when it cannot be found.
const TZentraModuleInfo* programModule() {
  return processModules().LookupModuleOfAddress(reinterpret_cast<std::uintptr_t>(&pipeline));
}

// Step 15: the log of another program version discarded when so configured, whether the
// report is sent decided again (the dialog may have changed the choice), and the report
// saved in the log.
void saveReport(PipelineState& state) {
  const TZentraModuleOptions& options = *state.optionsInForce;
  state.step = 15;
  if (hasFlag(options.ReportFlags(), ReportFlag::kDiscardLogOfOtherVersion)) {
    if (const TZentraModuleInfo* program = programModule()) {
      DiscardLogOfOtherVersion(logPathOf(options), program->version());
    }
  }
  state.mustSend = ReportMustBeSent(state, options);
  if (options.SaveLog()) {
    writeLogWithEvents(state);
  }
  copyReportToClipboard(state);
}

// The screenshot of one handling: taken only when one could travel with the report, so that
// a program that never sends one pays nothing; released when the handling's report steps
// end.
class ScopedScreenshot final {
 public:
  ScopedScreenshot() = default;
  ~ScopedScreenshot() { release(); }
  ScopedScreenshot(const ScopedScreenshot&) = delete;
  ScopedScreenshot& operator=(const ScopedScreenshot&) = delete;

  void capture(const TZentraModuleOptions& options) {
    if (!hasFlag(options.SendFlags(), SendFlag::kAttachScreenshot) ||
        !deliveryConfigured(options)) {
      return;
    }
    CaptureScreenshot(hasFlag(options.SendFlags(), SendFlag::kScreenshotActiveWindow));
    captured_ = true;
  }
  // Written to its temporary file when the report is sent with the screenshot chosen.
  void saveWhenSent(PipelineState& state) {
    if (captured_ && state.screenshotChoice && ReportMustBeSent(state, *state.optionsInForce)) {
      SaveScreenshot(screenshotTempPath());
      state.screenshotSaved = true;
    }
    release();
  }
  void release() {
    if (captured_) {
      ReleaseScreenshot();
      captured_ = false;
    }
  }

 private:
  bool captured_ = false;
};

// What a delivery takes from the handling.
TPipelineDelivery deliveryOf(PipelineState& state) {
  TPipelineDelivery delivery;
  delivery.record = &state.record;
  delivery.sendText = state.texts.sendText;
  delivery.currentReport = state.texts.currentReport;
  if (const TZentraModuleInfo* program = programModule()) {
    delivery.trackerFacts.version = program->version();
  }
  delivery.trackerFacts.className = state.record.exception.reportedClassName();
  delivery.trackerFacts.message = state.record.exception.reportedMessage();
  {
    const std::lock_guard<std::mutex> guard(stateLock());
    delivery.trackerFacts.identity = state.history.identity;
  }
  delivery.screenshotChosen = state.screenshotChoice;
  delivery.errorTime = state.errorTime;
  delivery.dialogMode = state.dialogMode;
  delivery.runEvent = [&state](const std::function<void()>& procedure) {
    runEventThenRecheck(state, procedure);
  };
  return delivery;
}

// Step 16: the report delivered when it is to be sent, at once unless a delivery thread is
// to take it over; the screenshot's file goes with the delivery's other temporary files.
void deliverWhenSent(PipelineState& state) {
  state.step = 16;
  state.sendInThread = state.mustSend && !state.inlineHandling &&
                       hasFlag(state.optionsInForce->SendFlags(), SendFlag::kSendInThread);
  if (state.sendInThread) {
    return;
  }
  if (state.mustSend) {
    deliverPipelineReport(deliveryOf(state));
  }
  if (state.screenshotSaved) {
    std::error_code ignored;
    std::filesystem::remove(screenshotTempPath(), ignored);
  }
}

// Steps 5 to 16. True when the application's event stopped the handling, or when the
// framework's own message has to show the exception.
bool reportToTheUser(PipelineState& state, const CapturedArguments& arguments,
                     const TExceptNotifyParams& params) {
  TZentraModuleOptions& options = *state.optionsInForce;
  state.step = 5;
  std::optional<std::vector<ReportThread>> threads =
      threadsWhileSuspended(options, params.threadId);
  state.step = 6;
  state.continueFlag = true;
  composeLiveReport(state, params, std::move(threads));
  bringProgramToFront(state, arguments);
  runEventThenRecheck(
      state, [&] { dispatchExceptionNotify(state.record, params.handled, state.continueFlag); });
  state.step = 8;
  if (!state.continueFlag) {
    return true;
  }
  ScopedScreenshot screenshot;
  screenshot.capture(options);
  rememberErrorTime(state, options);
  addCustomData(state);
  recordInHistory(state, arguments);
  const bool frameworkMessage = presentToUser(state, arguments);
  screenshot.saveWhenSent(state);
  saveReport(state);
  deliverWhenSent(state);
  if (!state.sendInThread) {
    applyBurstRule(state.errorTimes, options);
  }
  return frameworkMessage;
}

// Step 17: the call stack released (unless a delivery thread takes it over) and the filter's
// action requested unless one is pending. True when `HandlingFlags` asks for the standard
// handling as well.
bool finishHandling(PipelineState& state, TAfterErrorAction filterAction) {
  TZentraModuleOptions& options = *state.optionsInForce;
  state.step = 17;
  if (!state.sendInThread) {
    state.record.callStack = nullptr;
    state.callStack.reset();
  }
  if (!isAfterErrorActionPending() && filterAction != eaNone) {
    RequestAfterErrorAction(filterAction, options);
  }
  return hasFlag(options.HandlingFlags(), HandlingFlag::kCallStandardHandling);
}

// Step 18 with a delivery thread: it gets copies of what it needs, the call stack and the
// duties after the delivery; without a thread they are carried out here.
void handOverDelivery(PipelineState& state) {
  auto duties = std::make_shared<TSendThreadDuties>();
  duties->options =
      std::make_unique<TZentraModuleOptions>(state.optionsInForce->ModuleFileName(), false);
  duties->options->Assign(state.optionsInForce.get());
  duties->delivery = deliveryOf(state);
  duties->record = state.record;
  duties->exception = holdCaughtException(state.record.exception);
  if (!duties->exception) {
    duties->record.exception = ExceptionObject{};
  }
  duties->callStack = std::move(state.callStack);
  state.record.callStack = nullptr;
  duties->screenshotSaved = state.screenshotSaved;
  duties->applyBurstRule = [errorTimes = state.errorTimes](TZentraModuleOptions& options) {
    applyBurstRule(errorTimes, options);
  };
  if (!startSendThread(duties)) {
    carryOutSendDuties(*duties);
  }
}

// A dialog helper started while the report is made, so that the dialog appears sooner; one
// that no dialog took is ended with the handling.
class ScopedPrestartedHelper final {
 public:
  explicit ScopedPrestartedHelper(bool dialogExpected) {
    if (dialogExpected) {
      prestartDialogHelper();
    }
  }
  ~ScopedPrestartedHelper() { discardPrestartedHelper(); }
  ScopedPrestartedHelper(const ScopedPrestartedHelper&) = delete;
  ScopedPrestartedHelper& operator=(const ScopedPrestartedHelper&) = delete;
};

// Step 13: the reporter handles the exception. Returns the pipeline's result. The steps
// below are numbered as `state.step` counts them, the number an internal-failure report
// gives.
bool handleWithReporter(PipelineState& state, const CapturedArguments& arguments,
                        TExceptNotifyParams& params, TAfterErrorAction filterAction) {
  captureFaultingCallStack(state, arguments, params);
  if (arguments.catchKind == CatchKind::kThreadCatchAll) {
    keepCallStack(state, params.threadId);
    return false;
  }
  appendCreatorRows(*state.callStack, params.threadId);
  appendOtherThreads(*state.callStack, *state.optionsInForce, params.threadId);
  const bool handled = reportToTheUser(state, arguments, params);
  const bool standardHandling = finishHandling(state, filterAction);
  return handled || standardHandling;
}

}  // namespace

bool ProcessException(const CapturedArguments& arguments, TExceptNotifyParams& params) {
  PipelineState& state = pipeline();
  bool result = true;
  try {
    state.step = 1;
    state.errorTime = std::time(nullptr);
    state.mustSend = false;
    state.screenshotSaved = false;
    state.sendInThread = false;
    state.inlineHandling = params.threadId == platform::currentThreadId();
    const std::uintptr_t address = arguments.address;
    if (address != 0) {
      const std::lock_guard<std::mutex> guard(stateLock());
      state.history.lastHandledAddress = address;
    }
    setFailureContext(address, arguments.exception.className());
    processModules().dropStaleModules();
    state.record = TZentraExceptionRecord{};
    state.record.exception = arguments.exception;
    state.record.address = address;
    state.record.threadId = params.threadId;
    state.record.modules = &processModules();
    threadRegistry().setReported(params.threadId, true);
    chooseOptionsInForce(state, address, arguments.module);
    state.record.options = state.optionsInForce.get();
    TZentraModuleOptions& options = *state.optionsInForce;

    state.step = 2;
    state.customErrorMessage.clear();
    state.dialogMode = options.DialogMode();
    state.dialogFromFilter = false;
    state.detailedDialogShown = false;
    FilterDecision decision;
    if (arguments.catchKind != CatchKind::kThreadCatchAll && options.FiltersEnabled()) {
      state.step = 201;
      decision = applyFilters(state, options, arguments.exception, params.handled);
    }
    state.step = 3;
    if (decision.handler == htApplication) {
      result = true;
    } else if (decision.handler == htNone) {
      result = false;
    } else {
      const ScopedPrestartedHelper helper(state.dialogMode != 0 &&
                                          arguments.catchKind != CatchKind::kThreadCatchAll &&
                                          arguments.kind != ekWebRequest && !isConsoleProgram());
      result = handleWithReporter(state, arguments, params, decision.action);
    }
    state.step = 18;
    if (state.sendInThread) {
      handOverDelivery(state);
    } else if (arguments.catchKind != CatchKind::kThreadCatchAll) {
      carryOutAfterErrorAction(options);
    }
  } catch (...) {
    ReportInternalFailure(std::to_string(state.step));
  }
  state.step = 0;
  return result;
}

PipelineHistory pipelineHistory() {
  const std::lock_guard<std::mutex> guard(stateLock());
  return pipeline().history;
}

std::unique_ptr<TZentraStackList> takeKeptCallStack(std::int32_t threadId) {
  const std::lock_guard<std::mutex> guard(stateLock());
  PipelineState& state = pipeline();
  if (state.keptThreadId != threadId) {
    return nullptr;
  }
  state.keptThreadId = 0;
  return std::move(state.keptCallStack);
}

}  // namespace zentralog
