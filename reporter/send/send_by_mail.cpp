/*
 * Runs the e-mail stage around the host's events. sendOnce reads the options afresh and picks SMTP
 * through a server, SMTP straight to the exchangers, or the desktop mail client. SendByMail
 * repeats it as long as the action-error event asks for a retry.
 */
#include "reporter/send/send_by_mail.h"

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/send/mail_client.h"
#include "reporter/send/mail_progress.h"
#include "reporter/send/send_by_smtp.h"

namespace zentralog {

namespace {

constexpr std::uint8_t kModeMailClient = 1;
constexpr std::uint8_t kModeSmtpServer = 2;
constexpr std::uint8_t kModeSmtpDirect = 3;

bool sendOnce(TMailStageHost& host) {
  const TZentraModuleOptions& options = host.Options();
  // Three line ends separate the body from the appended report when the options ask for the report
  // in the body.
  const std::string extra = options.ReportInMailBody() ? "\r\n\r\n\r\n" + host.SendText() : "";
  const std::uint8_t mode = options.MailSendMode();
  if (mode == kModeSmtpServer || mode == kModeSmtpDirect) {
    // The dialog is asked to be top-most unless the delivery runs in its own thread.
    TSendProgressSession* session =
        host.ShowSendProgress(!hasFlag(options.SendFlags(), SendFlag::kSendInThread));
    TMailProgress progress(options, session);
    TSmtpDelivery delivery;
    delivery.direct = mode == kModeSmtpDirect;
    delivery.smtpFrom = options.SmtpFrom();
    delivery.server = options.SmtpHost();
    delivery.port = options.SmtpPort();
    delivery.user = options.SmtpUser();
    delivery.password = options.SmtpPassword();
    delivery.subject = options.MailSubject();
    delivery.body = options.MailBody() + extra;
    delivery.files = host.AttachedFiles();
    return SendBySmtp(delivery, options.MailTo(), progress, host.Failures());
  }
  if (mode != kModeMailClient) {
    // An unknown mode fails without recording any failure.
    return false;
  }
  // The mailto fallback runs only when xdg-email fails. It gets the plain body because it appends
  // the current report itself.
  return SendByMapi(options.MailTo(), options.MailSubject(), options.MailBody() + extra,
                    host.AttachedFiles(), host.Failures()) ||
         SendByMailto(options.MailTo(), options.MailSubject(), options.MailBody(),
                      host.CurrentReport(), host.Failures());
}

}  // namespace

bool SendByMail(TMailStageHost& host) {
  if (!host.ActionNotify(kActionBeforeMail)) {
    return false;
  }
  bool result = false;
  bool retry = false;
  do {
    result = sendOnce(host);
    retry = !result && host.ActionError(kActionAfterMail);
  } while (retry);
  host.ActionNotify(kActionAfterMail);
  return result;
}

}  // namespace zentralog
