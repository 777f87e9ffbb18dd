// The desktop's mail client as a way of sending: a composed message with the files
// attached (xdg-email), or the mailto command with the report in the body (xdg-open).
#ifndef REPORTER_SEND_MAIL_CLIENT_H_
#define REPORTER_SEND_MAIL_CLIENT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "reporter/send/smtp_message.h"

namespace zentralog {

struct TDeliveryFailures;

// The mail client takes at most this many files.
inline constexpr std::size_t kMaxMailClientFiles = 32;

// Hands the message to the user's mail client through xdg-email, with the existing files of
// `files` attached (at most kMaxMailClientFiles). Subject and body are environment-expanded;
// the recipients are SplitAddresses of `recipients`. False, with an eeEmailMAPIError
// warning, when xdg-email cannot be run or reports a failure.
bool SendByMapi(const std::string& recipients, const std::string& subject, const std::string& body,
                const std::vector<TMailFile>& files, const TDeliveryFailures& failures);

// Opens "mailto:" + `recipients` (as written) with the subject and the body followed by
// three line ends and `report`, MailtoEncode'd, through xdg-open, and waits until it ends.
// False, with an eeEmailShellError warning of the system's message, when it cannot be
// started; its exit code is not examined.
bool SendByMailto(const std::string& recipients, const std::string& subject,
                  const std::string& body, const std::string& report,
                  const TDeliveryFailures& failures);

// The mailto address SendByMailto opens.
std::string mailtoAddress(const std::string& recipients, const std::string& subject,
                          const std::string& body, const std::string& report);

}  // namespace zentralog

#endif  // REPORTER_SEND_MAIL_CLIENT_H_
