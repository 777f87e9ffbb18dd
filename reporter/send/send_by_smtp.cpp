/*
 * Delivers a message by SMTP, one conversation per recipient. SendBySmtp expands the subject and
 * body once, resolves each recipient's exchanger for direct delivery, and calls SendSmtpMessage.
 * That call connects, greets, optionally authenticates, sends the envelope and the message, and
 * turns any exception into a recorded failure. The progress line and bar follow each stage through
 * TMailProgress.
 */
#include "reporter/send/send_by_smtp.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "reporter/config/environment_expansion.h"
#include "reporter/config/user_folders.h"
#include "reporter/send/delivery_failures.h"
#include "reporter/send/mail_progress.h"
#include "reporter/send/mail_texts.h"
#include "reporter/send/owner_name.h"
#include "reporter/send/resolve_mx.h"
#include "reporter/send/zentra_client_smtp.h"
#include "reporter/support/base64.h"

namespace zentralog {

namespace {

// The local computer name is cut to this many characters before HELO or EHLO.
constexpr std::size_t kMaxHeloName = 250;

// Milliseconds of the steady clock, used only as the Message-ID's local part.
std::uint64_t tickCount() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

bool offersStartTls(const std::string& ehloReply) {
  for (std::size_t line = 0; line < ehloReply.size();) {
    const std::size_t end = ehloReply.find('\n', line);
    const std::string_view text =
        std::string_view(ehloReply).substr(line, end == std::string::npos ? end : end - line);
    // EHLO keyword lines look like "250-STARTTLS" or "250 STARTTLS": the keyword sits after the
    // four-character code prefix and is matched case-sensitively.
    if (text.size() >= 12 && text.substr(4, 8) == "STARTTLS") {
      return true;
    }
    line = end == std::string::npos ? ehloReply.size() : end + 1;
  }
  return false;
}

// EHLO, the TLS upgrade when the server offers it, and AUTH LOGIN: credentials never travel
// in clear text over a connection whose server could have encrypted it.
void authenticate(TZentraClientSMTP& client, const std::string& host,
                  const TSmtpDelivery& delivery) {
  client.SendCommand("EHLO " + host, {250});
  if (!client.isEncrypted() && offersStartTls(client.lastReply())) {
    client.SendCommand("STARTTLS", {220});
    client.StartTls();
    // The greeting is repeated after the upgrade because the server discards what the first EHLO
    // negotiated.
    client.SendCommand("EHLO " + host, {250});
  }
  client.SendCommand("RSET", {250});
  client.SendCommand("AUTH LOGIN", {334});
  client.SendCommand(EncodeBase64(delivery.user), {334});
  client.SendCommand(EncodeBase64(delivery.password), {235}, "********");
}

}  // namespace

bool SendSmtpMessage(const TSmtpDelivery& delivery, const std::string& server,
                     const std::string& recipient, bool authenticated, TMailProgress& progress,
                     const TDeliveryFailures& failures) {
  try {
    progress.SetProgressLine(progress.text(114));
    TZentraClientSMTP client(server, delivery.port);
    client.Connect();
    // The sender and MIME body are built on every call, so each recipient's conversation repeats
    // the file reading and encoding.
    const TSmtpSender sender = smtpSenderOf(delivery.smtpFrom, OwnerName());
    const std::string mimeBody = BuildMimeBody(delivery.body, delivery.files);
    progress.SetProgressLine(progress.text(115));
    const std::string host = computerName().substr(0, kMaxHeloName);
    if (authenticated) {
      authenticate(client, host, delivery);
    } else {
      client.SendCommand("HELO " + host, {250});
      client.SendCommand("RSET", {250});
    }
    client.SendCommand("MAIL FROM:<" + sender.envelope + ">", {250});
    progress.SetProgressLine(progress.text(116));
    TSmtpMessageFields fields;
    fields.date = FormatMailDate(std::time(nullptr));
    fields.from = sender.displayForm;
    fields.subject = delivery.subject;
    fields.recipient = recipient;
    fields.tickCount = tickCount();
    const std::string message = SmtpMessageText(fields, mimeBody);
    // Reply 251 (user not local, will forward) is accepted as well as 250.
    client.SendCommand("RCPT TO:<" + recipient + ">", {250, 251});
    client.SendCommand("DATA", {354});
    if (progress.isShown()) {
      // The bar follows the bytes written during DATA. The callback captures progress by reference
      // and is cleared right after; on a throw, the client is destroyed along with it.
      client.setSentNotification([&progress](std::size_t position, std::size_t total) {
        progress.SetProgressPosition(static_cast<int>(position * 100 / total));
      });
    }
    client.SendCommand(message, {250});
    client.setSentNotification({});
    return true;
  } catch (...) {
    failures.sectionFailure(eeEmailSMTPError, "SMTP");
    return false;
  }
}

bool SendBySmtp(const TSmtpDelivery& delivery, const std::string& recipients,
                TMailProgress& progress, const TDeliveryFailures& failures) {
  TSmtpDelivery expanded = delivery;
  expanded.subject = expandEnvironmentReferences(delivery.subject);
  expanded.body = expandEnvironmentReferences(delivery.body);
  const std::vector<std::string> addresses = SplitAddresses(recipients);
  bool result = false;
  // Decided once from the configured credentials; direct delivery clears it, since exchangers are
  // never authenticated to.
  bool authenticated = !delivery.user.empty() || !delivery.password.empty();
  try {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      progress.SetProgressPosition(0);
      progress.setRecipient(i + 1, addresses.size());
      std::string server = expanded.server;
      if (expanded.direct) {
        progress.SetProgressLine(progress.text(112));
        // A look-up failure throws out of the loop: the remaining recipients are skipped and the
        // whole result becomes false.
        server = ResolveMX(addresses[i], kMxBudgetMs);
        authenticated = false;
      }
      // The send comes first in the "||" so that every recipient is still tried after an earlier
      // success.
      result = SendSmtpMessage(expanded, server, addresses[i], authenticated, progress, failures) ||
               result;
    }
  } catch (...) {
    result = false;
    failures.sectionFailure(eeEmailSMTPError, "SMTP");
  }
  progress.CloseProgress();
  return result;
}

}  // namespace zentralog
