// The text operations of e-mail delivery: recipients, header values, mailto addresses and
// the Date header.
#ifndef REPORTER_SEND_MAIL_TEXTS_H_
#define REPORTER_SEND_MAIL_TEXTS_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// The pieces of `text` cut at every "," and ";", each trimmed; empty pieces are dropped.
std::vector<std::string> SplitAddresses(std::string_view text);

// Every run of characters below 32 becomes one space.
std::string StripControls(std::string_view text);

// Letters, digits, "-" and bytes of 128 or more are kept; every other byte becomes "%" and
// two upper-case hexadecimal digits.
std::string MailtoEncode(std::string_view text);

// "Sun, 3 Mar 2024 09:05:07 +0100" for the local time `local` whose zone is `utcOffset`
// seconds east of UTC. The zone is rounded to whole hours, halves to the even hour.
std::string FormatMailDate(const std::tm& local, long utcOffset);

// FormatMailDate of `time` in this computer's zone.
std::string FormatMailDate(std::time_t time);

}  // namespace zentralog

#endif  // REPORTER_SEND_MAIL_TEXTS_H_
