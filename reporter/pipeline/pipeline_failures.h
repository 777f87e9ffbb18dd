// How the reporter deals with its own failures: silently unless a debugger watches, with a
// crash text for the developer; and the warnings that delivery ways and sections record.
#ifndef REPORTER_PIPELINE_PIPELINE_FAILURES_H_
#define REPORTER_PIPELINE_PIPELINE_FAILURES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "reporter/config/zentra_log_error_code.h"

namespace zentralog {

struct TDeliveryFailures;

// Whether a tracer (debugger) is attached to the process.
bool isDebuggerAttached();

// Reports the failure being handled (call it inside a catch block; outside one the failure
// counts as a general internal error) of the reporter's step `stepName`. Without a debugger,
// and for an EAbort, nothing happens. Under a debugger: the "[ERROR]" line on stderr and the
// crash text in the file named like the program with ".log". Never raises.
void ReportInternalFailure(std::string_view stepName);

// Records `message` as the last warning and writes the "[WARNING]" line on stderr under a
// debugger. A delivery warning (codes eeEmailSMTPError to eeWebTrakerError) is also shown in
// the "Error." box while setDeliveryErrorsShown is on.
void ReportWarning(TZentraLogErrorCode code, std::string_view message);

struct TLastWarning {
  TZentraLogErrorCode code = eeNone;
  std::string message;
};

// The warning recorded last since clearLastWarning (code eeNone and no text when none).
TLastWarning lastWarning();
void clearLastWarning();

// Set for a delivery whose progress dialog was shown: its warnings then reach the user.
void setDeliveryErrorsShown(bool shown);

// The ways of sending record their failures here: ReportWarning and ReportSectionFailure.
const TDeliveryFailures& reporterWarnings();

// ReportWarning with "[section] message" of the failure being handled, or "General 'section'
// error." outside a catch block or for a failure that is not a std::exception.
void ReportSectionFailure(TZentraLogErrorCode code, std::string_view section);

// Names the step and the exception class that an internal-failure report mentions.
void setFailureContext(std::uintptr_t exceptionAddress, std::string exceptionClass);

// Runs `step`; a failure goes to ReportInternalFailure as "name (Address: step address)" and
// ends the step silently.
void runProtectedStep(std::string_view name, void (*step)());

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_PIPELINE_FAILURES_H_
