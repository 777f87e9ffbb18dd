#include "reporter/pipeline/exception_manager.h"

#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/raise_check.h"
#include "reporter/capture/raise_stack_copy.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/own_module.h"
#include "reporter/hooking/module_exports.h"
#include "reporter/pipeline/address_space_reserve.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/exception_thread.h"
#include "reporter/ui/dialog_session.h"
#include "reporter/ui/gui_thread_services.h"

namespace zentralog {

namespace {

constexpr std::string_view kSafecallPrefix = "[SafeCall Exception]: ";

// Set while the thread runs a handling: on the capturing thread for the whole of
// HandleCapturedException, on a handling thread for its life.
thread_local bool t_handling = false;

// The handlings under way in the process (a capture waiting for the handling lock counts
// already), under a lock of its own: a request to close their dialogs is never left behind
// for a later handling.
std::mutex g_inProgressLock;
int g_handlingsInProgress = 0;

// Counts a handling for its duration; the close request of its dialogs ends with the last.
class ScopedHandlingInProgress final {
 public:
  ScopedHandlingInProgress() {
    const std::lock_guard<std::mutex> guard(g_inProgressLock);
    ++g_handlingsInProgress;
  }
  ~ScopedHandlingInProgress() {
    const std::lock_guard<std::mutex> guard(g_inProgressLock);
    if (--g_handlingsInProgress == 0) {
      clearDialogCloseRequest();
    }
  }
  ScopedHandlingInProgress(const ScopedHandlingInProgress&) = delete;
  ScopedHandlingInProgress& operator=(const ScopedHandlingInProgress&) = delete;
};

// Gives the address-space reserve back to the process for the handling's duration.
class ScopedReserveRelease final {
 public:
  ScopedReserveRelease() { releaseAddressSpace(); }
  ~ScopedReserveRelease() { reserveAddressSpace(); }
  ScopedReserveRelease(const ScopedReserveRelease&) = delete;
  ScopedReserveRelease& operator=(const ScopedReserveRelease&) = delete;
};

// The GUI thread's events while it waits and a reporter dialog is on the screen: the
// program's windows keep painting, the user's input gets a beep. Not after a stack overflow
// (too little stack left), and not again once processing an event raised.
class WaitingEventPump final {
 public:
  explicit WaitingEventPump(const ExceptionObject& exception)
      : services_(guiThreadServices()),
        enabled_(services_ != nullptr && services_->isGuiThread() &&
                 !exception.descendsFrom("EStackOverflow")) {
    clearDialogPainted();
  }

  void step() {
    if (enabled_ && dialogHasPainted()) {
      enabled_ = services_->processWaitingEvents();
    }
  }

 private:
  const TGuiThreadServices* services_;
  bool enabled_;
};

// Runs the pipeline on a handling thread; the calling thread runs posted events meanwhile.
bool processOnHandlingThread(const CapturedArguments& arguments, TExceptNotifyParams& params) {
  WaitingEventPump pump(arguments.exception);
  std::optional<TExceptionThread> handling;
  setWaitingThread(platform::currentThreadId());
  try {
    handling.emplace([&arguments, &params] {
      t_handling = true;
      return ProcessException(arguments, params);
    });
  } catch (const std::system_error&) {
    // No thread could be made: handle on this thread.
    setWaitingThread(0);
    return ProcessException(arguments, params);
  }
  while (handling->running()) {
    pump.step();
    runPostedEvent();
    // Woken at once by a posted procedure; the end of the handling is seen within a step.
    waitForPostedEvent(std::chrono::milliseconds(10));
  }
  runPostedEvent();
  const bool result = handling->waitFor();
  setWaitingThread(0);
  return result;
}

// An exception that an entry point turns into a result code carries the mark in its
// message from here on, so that the same failure raised again from that code's text is
// known to be reported already.
void markSafecallMessage(const ExceptionObject& exception) {
  const std::string message = exception.message();
  if (message.find(kSafecallPrefix) == std::string::npos) {
    exception.replaceMessage(std::string(kSafecallPrefix) + message);
  }
}

bool isSafecallConverted(const ExceptionObject& exception) {
  return exception.message().starts_with(kSafecallPrefix) &&
         !hasFlag(CurrentZentraLogOptions().HandlingFlags(),
                  HandlingFlag::kCaptureHandledOsExceptions);
}

using ExceptionManagerFunction = bool (*)(void*, const std::type_info*, void*, std::uint8_t,
                                          std::uintptr_t);

}  // namespace

ScopedHandling::ScopedHandling() {
  t_handling = true;
}

ScopedHandling::~ScopedHandling() {
  t_handling = false;
}

std::recursive_mutex& handlingLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool isHandlingThread() {
  return t_handling;
}

bool closeHandlingDialogs() {
  const std::lock_guard<std::mutex> guard(g_inProgressLock);
  if (g_handlingsInProgress == 0) {
    return false;
  }
  requestDialogClose();
  return true;
}

TExceptNotifyParams paramsWithRaiseStack(std::uintptr_t address) {
  TExceptNotifyParams params;
  params.raiseStack.resize(RaiseStackCopy::kCapacity);
  const RaiseStackCopyInfo copy = raiseStackCopy().read(params.raiseStack);
  if (copy.threadId == platform::currentThreadId() && copy.raiseAddress == address) {
    params.raiseStack.resize(copy.size);
  } else {
    params.raiseStack.clear();
  }
  return params;
}

bool HandleCapturedException(const CapturedArguments& arguments, TExceptNotifyParams params) {
  if (!isCaptureActive() || arguments.exception.descendsFrom("EAbort")) {
    return true;
  }
  // A capture on a thread that is already handling one is swallowed; checked before the
  // lock, which the waiting capturing thread holds while its handling thread runs.
  if (t_handling) {
    return false;
  }
  const ScopedHandlingInProgress inProgress;
  const ScopedReserveRelease reserve;
  const std::lock_guard<std::recursive_mutex> guard(handlingLock());
  const ScopedHandling handling;
  if (isSafecallConverted(arguments.exception)) {
    return false;
  }
  if (!CurrentZentraLogOptions().HandlingEnabled()) {
    return true;
  }
  CaptureThreadState& state = currentCaptureThreadState();
  if (params.threadId == 0) {
    params.threadId = platform::currentThreadId();
  }
  // What the caller did not give comes from this thread's own records.
  if (params.stackTop == 0) {
    params.stackTop = state.stackTop;
  }
  if (params.stackLow == 0) {
    params.stackLow = state.faultStackPosition;
  }
  if (params.context == nullptr && state.savedContext.full) {
    params.context = &state.savedContext;
  }
  // Read on the capturing thread, before it waits for the handling thread.
  params.activeWindow = readActiveWindowTexts();
  const bool result = processOnHandlingThread(arguments, params);
  state.faultStackPosition = 0;
  state.savedContext.full = false;
  if (arguments.catchKind == CatchKind::kSafecall) {
    markSafecallMessage(arguments.exception);
  }
  return result;
}

}  // namespace zentralog

extern "C" bool ExceptionManager(void* object, const std::type_info* type, void* address,
                                 std::uint8_t kind, std::uintptr_t module) {
  using namespace zentralog;
  if (!zentralog::isCaptureActive()) {
    return true;
  }
  // A handling thread must not wait for the lock its capturing thread holds.
  if (t_handling) {
    return false;
  }
  const std::lock_guard<std::recursive_mutex> guard(handlingLock());
  if (const auto forward =
          reinterpret_cast<ExceptionManagerFunction>(mainProgramExport("ExceptionManager"))) {
    return forward(object, type, address, kind, currentModuleLoadAddress());
  }
  CapturedArguments arguments;
  arguments.exception =
      object == nullptr && type == nullptr ? caughtException() : ExceptionObject{object, type};
  // The last raised object carries no type here, so it cannot stand in for an object that
  // is not manageable: such an exception is left to the caller.
  if (!arguments.exception.isManageable()) {
    return true;
  }
  const zentralog::LastRaised last = zentralog::lastRaised();
  arguments.address = address != nullptr ? reinterpret_cast<std::uintptr_t>(address) : last.address;
  arguments.returnAddress = address == nullptr && last.returnAddress;
  arguments.module = module;
  arguments.kind = static_cast<TExceptionKind>(kind);
  zentralog::CaptureThreadState& state = zentralog::currentCaptureThreadState();
  if (state.faultStackPosition == 0) {
    state.faultStackPosition = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  }
  return HandleCapturedException(arguments, paramsWithRaiseStack(arguments.address));
}
