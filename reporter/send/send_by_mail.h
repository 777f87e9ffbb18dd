// The e-mail stage of a delivery: the configured way of sending (the mail client, or SMTP
// through a server or to each recipient's exchanger) with the delivery's events and the
// retries that the action-error event asks for.
#ifndef REPORTER_SEND_SEND_BY_MAIL_H_
#define REPORTER_SEND_SEND_BY_MAIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/send/smtp_message.h"

namespace zentralog {

class TSendProgressSession;
class TZentraModuleOptions;
struct TDeliveryFailures;

// What the e-mail stage needs of the delivery that runs it.
class TMailStageHost {
 public:
  virtual ~TMailStageHost() = default;
  // Read afresh for every attempt: event handlers may change them between retries.
  virtual const TZentraModuleOptions& Options() = 0;
  // The action-notification event; the result is the execute flag.
  virtual bool ActionNotify(std::uint8_t action) = 0;
  // The action-error event; the result is the retry flag.
  virtual bool ActionError(std::uint8_t action) = 0;
  // The prepared attachments of e-mail.
  virtual std::vector<TMailFile> AttachedFiles() = 0;
  // The text delivered as the report, and the current bug report (the mailto command's).
  virtual std::string SendText() = 0;
  virtual std::string CurrentReport() = 0;
  // Shows the send-progress dialog when the options ask for it; null when none is shown.
  virtual TSendProgressSession* ShowSendProgress(bool topMost) = 0;
  virtual const TDeliveryFailures& Failures() = 0;
};

// Action codes of the e-mail stage.
inline constexpr std::uint8_t kActionBeforeMail = 4;
inline constexpr std::uint8_t kActionAfterMail = 5;

// Runs the stage: false at once when the event before it cleared its execute flag; else the
// outcome of the last attempt (the event after the stage cannot change it).
bool SendByMail(TMailStageHost& host);

}  // namespace zentralog

#endif  // REPORTER_SEND_SEND_BY_MAIL_H_
