// Hands a file to the user's mail client, addressed to the reporter's support.
#ifndef REPORTER_PIPELINE_SUPPORT_MAIL_H_
#define REPORTER_PIPELINE_SUPPORT_MAIL_H_

#include <string>
#include <string_view>

namespace zentralog {

// Where reports of the reporter's own failures go.
inline constexpr std::string_view kSupportAddress = "support@zentralog.invalid";

// Opens a new message to kSupportAddress with `subject` as subject and body and `file`
// attached in the user's mail client (xdg-email). False when the client could not be run or
// reported a failure.
bool mailFileToSupport(const std::string& file, const std::string& subject);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_SUPPORT_MAIL_H_
