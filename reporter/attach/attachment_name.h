// The name under which a file is attached to a report.
#ifndef REPORTER_ATTACH_ATTACHMENT_NAME_H_
#define REPORTER_ATTACH_ATTACHMENT_NAME_H_

#include <ctime>
#include <string>
#include <string_view>

namespace zentralog {

class TZentraModuleOptions;

// The stamps put into attached names.
struct TAttachmentStamps {
  bool stampComputer = false;
  bool stampDate = false;
  std::string computerName;  // at most 15 characters
  std::tm errorTime{};       // local time of the error
};

// The stamps of `StampAttachmentComputer` and `StampAttachmentDate` with this computer's
// name and `errorTime` (seconds since the epoch) in local time.
TAttachmentStamps attachmentStamps(const TZentraModuleOptions& options, std::time_t errorTime);

// The file name part of `path`; with the computer stamp "__" and the computer name go before
// the extension, then with the date stamp "__" and the time as yyyymmddhhnnss.
std::string AttachmentName(std::string_view path, const TAttachmentStamps& stamps);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_ATTACHMENT_NAME_H_
