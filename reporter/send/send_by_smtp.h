// Direct SMTP delivery: one conversation per recipient, through the configured server or
// straight to each recipient's mail exchanger.
#ifndef REPORTER_SEND_SEND_BY_SMTP_H_
#define REPORTER_SEND_SEND_BY_SMTP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/send/smtp_message.h"

namespace zentralog {

class TMailProgress;
struct TDeliveryFailures;

// What one SMTP delivery sends, and where.
struct TSmtpDelivery {
  bool direct = false;  // to each recipient's mail exchanger, never authenticating
  std::string smtpFrom;
  std::string server;
  std::uint16_t port = 25;
  std::string user;
  std::string password;
  std::string subject;
  std::string body;
  std::vector<TMailFile> files;
};

// The MX look-up budget of a direct delivery.
inline constexpr std::uint32_t kMxBudgetMs = 30000;

// The conversation that delivers the message to `recipient` through `server`. With a user
// or password it says EHLO, upgrades to TLS when the server offers STARTTLS, and
// authenticates with AUTH LOGIN; else it says HELO. No QUIT is sent. False, with the failure
// recorded as "[SMTP] ..." (eeEmailSMTPError), when any step fails; never throws.
bool SendSmtpMessage(const TSmtpDelivery& delivery, const std::string& server,
                     const std::string& recipient, bool authenticate, TMailProgress& progress,
                     const TDeliveryFailures& failures);

// Sends to every recipient of `recipients` (SplitAddresses) in order. True when at least
// one was served and no mail-exchanger look-up failed; a failed look-up ends the loop with
// its failure recorded. Closes the progress dialog at the end.
bool SendBySmtp(const TSmtpDelivery& delivery, const std::string& recipients,
                TMailProgress& progress, const TDeliveryFailures& failures);

}  // namespace zentralog

#endif  // REPORTER_SEND_SEND_BY_SMTP_H_
