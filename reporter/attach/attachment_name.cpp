/*
 * Builds the name a file gets inside a report: the file name part of its path, optionally stamped
 * before the extension with the computer name and then with the error's local time.
 * attachmentStamps gathers the option flags, the clipped computer name and the broken-down time
 * once, so AttachmentName can be applied to each attached file with the same stamps.
 */
#include "reporter/attach/attachment_name.h"

#include <cstdio>

#include "reporter/config/option_flags.h"
#include "reporter/config/user_folders.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/support/file_name_part.h"

namespace zentralog {
namespace {

// The platform hands the computer name over in a buffer of 16 characters.
constexpr std::size_t kComputerNameLength = 15;

// `name` with `stamp` put before its extension (the text from the last ".").
std::string withStamp(const std::string& name, std::string_view stamp) {
  const std::size_t dot = name.rfind('.');
  // With no dot the stamp goes at the end: "log" with "PC" gives "log__PC", and "a.b.txt" gives
  // "a.b__PC.txt".
  const std::size_t split = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, split) + "__" + std::string(stamp) + name.substr(split);
}

}  // namespace

TAttachmentStamps attachmentStamps(const TZentraModuleOptions& options, std::time_t errorTime) {
  TAttachmentStamps stamps;
  stamps.stampComputer = hasFlag(options.SendFlags(), SendFlag::kStampAttachmentComputer);
  stamps.stampDate = hasFlag(options.SendFlags(), SendFlag::kStampAttachmentDate);
  stamps.computerName = computerName().substr(0, kComputerNameLength);
  localtime_r(&errorTime, &stamps.errorTime);
  return stamps;
}

std::string AttachmentName(std::string_view path, const TAttachmentStamps& stamps) {
  std::string name(fileNamePart(path));
  if (stamps.stampComputer) {
    name = withStamp(name, stamps.computerName);
  }
  if (stamps.stampDate) {
    const std::tm& t = stamps.errorTime;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    // Applied after the computer stamp, so both together give name__computer__time.ext.
    name = withStamp(name, digits);
  }
  return name;
}

}  // namespace zentralog
