/*
 * Keeps one process-wide FailureState behind its mutex: the address and class of the exception
 * being handled (set by setFailureContext), the last warning, and whether delivery warnings are
 * boxed. The reporter's own failures are reported only under a debugger, as an "[ERROR]" line on
 * stderr, then a crash text written next to the program and an offer to mail it. Warnings are
 * always recorded as the last warning and echoed to stderr under a debugger. They are shown in a
 * box only for delivery codes while setDeliveryErrorsShown(true) holds. reporterWarnings bundles
 * ReportWarning and ReportSectionFailure for the ways of sending.
 */
#include "reporter/pipeline/pipeline_failures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/readable_memory.h"
#include "reporter/callstack/internal_error_stack_text.h"
#include "reporter/capture/exception_object.h"
#include "reporter/config/own_module.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/pipeline/exception_dialogs.h"
#include "reporter/pipeline/live_report_facts.h"
#include "reporter/report/report_formatters.h"
#include "reporter/report/system_facts.h"
#include "reporter/send/delivery_failures.h"
#include "reporter/send/mail_client.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

constexpr std::string_view kReporterVersion = "6.0.6";
constexpr std::string_view kBuiltWith = "GNU C++ " __VERSION__;
// Where reports of the reporter's own failures go.
constexpr std::string_view kSupportAddress = "support@zentralog.invalid";

// Shared by every function here; `lock` guards the other fields.
struct FailureState {
  std::mutex lock;
  std::uintptr_t exceptionAddress = 0;
  std::string exceptionClass;
  TLastWarning lastWarning;
  bool deliveryErrorsShown = false;
};

FailureState& failureState() {
  // A function-local static is built on first use, so it exists before any caller reaches it,
  // whatever the order of static initialization.
  static FailureState state;
  return state;
}

// "$xx " for each of the 32 bytes at `address`; empty when they cannot all be read.
std::string dumpAt(std::uintptr_t address) {
  constexpr std::size_t kBytes = 32;
  // The bound check keeps address + 31 from wrapping: any address above UINTPTR_MAX - 31 is
  // refused. Readability is checked for all 32 bytes before any byte is read.
  if (address == 0 || address > UINTPTR_MAX - (kBytes - 1) ||
      !platform::IsReadable(reinterpret_cast<const void*>(address), kBytes)) {
    return {};
  }
  std::string text;
  for (std::size_t i = 0; i < kBytes; ++i) {
    // Each byte becomes "$", two hex digits and a space, so 32 bytes give a 128-character line.
    text += "$" + formatHex(*reinterpret_cast<const std::uint8_t*>(address + i), 2) + " ";
  }
  return text;
}

std::string crashText(std::string_view section, const ExceptionObject& failure,
                      std::string_view message) {
  FailureState& state = failureState();
  TCodeLocation location;
  // Resolves the exception address to a procedure name for the "Address" line.
  LocateAddress(processModules(), state.exceptionAddress, 0, location, true, true);
  const std::string osType = readOperatingSystemName();
  // The call stack is scanned from this function's own frame over the 0x4000 bytes (16 KiB) above
  // it.
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::string text;
  // Lines end in "\r\n"; the file is opened in binary mode, so these are written unchanged.
  text += "Version   : " + std::string(kReporterVersion) + "\r\n";
  text += "Date      : " + formatDateTime(localDateTime(std::chrono::system_clock::now())) + "\r\n";
  text += "OS        : " + osType + "\r\n";
  text += "RAD       : " + std::string(kBuiltWith) + "\r\n";
  text += "Dump      : " + dumpAt(state.exceptionAddress) + "\r\n";
  text += "Section   : " + std::string(section) + "\r\n";
  text += "LastExcept: " + state.exceptionClass + "\r\n";
  text += "Address   : " + formatHex(state.exceptionAddress, 16) + " " + location.procedureName +
          "\r\n";
  text += "Exception : " + failure.className() + "\r\n";
  text += "Message   : " + std::string(message) + "\r\n";
  text += "Call Stack: " + internalErrorStackText(processModules(), frame, frame + 0x4000);
  return text;
}

// Asks whether the crash text saved in `file` goes to the reporter's support, and hands it
// to the mail client on yes (as the e-mail stage's mail client way does).
void offerToSendCrashText(const std::string& file, std::string_view message) {
  const std::string question = "Error: '" + std::string(message) +
                               "'\r\n\r\nThis is an internal ZentraLog bug.\r\nDo you want to "
                               "send the bug information to ZentraLog author?";
  // Any answer other than yes ends the offer.
  if (showReporterMessageBox("Probably internal bug", question, TMessageBoxIcon::kError,
                             /*yesNo=*/true) != true) {
    return;
  }
  const std::string subject = "ZentraLog " + std::string(kReporterVersion) + " critical bug.";
  // The crash file is attached under its own file name. A failed send is recorded through
  // reporterWarnings and is followed by a box asking the user to send the file by hand.
  if (SendByMapi(std::string(kSupportAddress), subject, subject,
                 {{file, std::filesystem::path(file).filename().string()}}, reporterWarnings())) {
    return;
  }
  showReporterMessageBox("Information",
                         "Cannot connect with your email client.\r\nSend manually the \"" + file +
                             "\" file to the " + std::string(kSupportAddress) +
                             " email address, after click on OK button to close this box.",
                         TMessageBoxIcon::kInformation, /*yesNo=*/false);
}

}  // namespace

void ReportInternalFailure(std::string_view stepName) {
  // The whole body sits inside a try, so a failure raised while reporting a failure is swallowed
  // and the function never raises.
  try {
    const ExceptionObject failure = caughtException();
    // Abort failures, and any run without a debugger, stop here, before anything is written or
    // shown.
    if (failure.descendsFrom("EAbort") || !isDebuggerAttached()) {
      return;
    }
    setReportingInternalError();
    // An invalid failure (no exception being handled) or an empty message gets the general text
    // instead.
    const std::string message = failure.isValid() && !failure.message().empty()
                                    ? failure.message()
                                    : "General internal error.";
    std::fprintf(stderr, "[ERROR] - Section: %.*s - Address: %s - Message: \"%s\"\n",
                 static_cast<int>(stepName.size()), stepName.data(),
                 formatHex(failureState().exceptionAddress, 16).c_str(), message.c_str());
    const std::string program = currentModuleFileName();
    // Without the program's file name there is nowhere to put the crash text, so the stderr line
    // is all that remains.
    if (program.empty()) {
      return;
    }
    // For a program /usr/bin/app, the crash text goes to /usr/bin/app.log and replaces any earlier
    // file of that name.
    const std::string file = program + ".log";
    std::ofstream crash(file, std::ios::binary);
    crash << crashText(stepName, failure, message);
    crash.close();
    // The stream state is checked after close, so a failed write or flush skips the offer to mail
    // a file that may be incomplete.
    if (crash) {
      offerToSendCrashText(file, message);
    }
  } catch (...) {
  }
}

void ReportWarning(TZentraLogErrorCode code, std::string_view message) {
  static constexpr const char* kCodeNames[] = {
      "eeNone",           "eeShowError",       "eeLogError",
      "eeEmailMAPIError", "eeEmailShellError", "eeEmailSMTPError",
      "eeWebHTTPError",   "eeWebHTTPSError",   "eeWebFTPError",
      "eeWebTrakerError"};
  FailureState& state = failureState();
  std::uintptr_t address = 0;
  bool shown = false;
  {
    // The address, the last warning and the box decision are all taken under the lock. The stderr
    // line and the box come after it is released, so a box waiting for the user does not block
    // lastWarning, clearLastWarning or setDeliveryErrorsShown.
    const std::lock_guard<std::mutex> guard(state.lock);
    address = state.exceptionAddress;
    state.lastWarning = {code, std::string(message)};
    // Only codes from eeEmailSMTPError to eeWebTrakerError are boxed, and only while a delivery's
    // progress dialog was shown; any other warning is just recorded.
    shown = state.deliveryErrorsShown && code >= eeEmailSMTPError && code <= eeWebTrakerError;
  }
  if (isDebuggerAttached()) {
    std::fprintf(stderr, "[WARNING] - Code: %s - Address: %s - Message: \"%.*s\"\n",
                 kCodeNames[code], formatHex(address, 16).c_str(), static_cast<int>(message.size()),
                 message.data());
  }
  if (shown) {
    showReporterMessageBox("Error.", std::string(message), TMessageBoxIcon::kError,
                           /*yesNo=*/false);
  }
}

void ReportSectionFailure(TZentraLogErrorCode code, std::string_view section) {
  const ExceptionObject failure = caughtException();
  // Outside a catch block the failure is invalid and the general text is used. For example,
  // section "Console" with message "cannot write to standard output" gives "[Console] cannot write
  // to standard output".
  if (failure.isValid() && !failure.message().empty()) {
    ReportWarning(code, "[" + std::string(section) + "] " + failure.message());
  } else {
    ReportWarning(code, "General '" + std::string(section) + "' error.");
  }
}

TLastWarning lastWarning() {
  FailureState& state = failureState();
  const std::lock_guard<std::mutex> guard(state.lock);
  return state.lastWarning;
}

void clearLastWarning() {
  FailureState& state = failureState();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.lastWarning = {};
}

void setDeliveryErrorsShown(bool shown) {
  FailureState& state = failureState();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.deliveryErrorsShown = shown;
}

const TDeliveryFailures& reporterWarnings() {
  // Built once and returned by reference, so every way of sending shares the same two callbacks.
  static const TDeliveryFailures warnings{
      [](TZentraLogErrorCode code, std::string_view message) { ReportWarning(code, message); },
      [](TZentraLogErrorCode code, std::string_view section) {
        ReportSectionFailure(code, section);
      }};
  return warnings;
}

void setFailureContext(std::uintptr_t exceptionAddress, std::string exceptionClass) {
  FailureState& state = failureState();
  const std::lock_guard<std::mutex> guard(state.lock);
  // Kept until the next call; the crash text and the stderr lines read this address.
  state.exceptionAddress = exceptionAddress;
  state.exceptionClass = std::move(exceptionClass);
}

void runProtectedStep(std::string_view name, void (*step)()) {
  try {
    step();
  } catch (...) {
    // Called from inside the catch block, so caughtException in ReportInternalFailure sees this
    // failure. The step's function address, as 16 hex digits, names the function that ran.
    ReportInternalFailure(std::string(name) + " (Address: " +
                          formatHex(reinterpret_cast<std::uintptr_t>(step), 16) + ")");
  }
}

}  // namespace zentralog
