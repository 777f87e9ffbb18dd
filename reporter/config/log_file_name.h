// The rules that turn a module's file name and the `LogLocation` option into the log file's
// name.
#ifndef REPORTER_CONFIG_LOG_FILE_NAME_H_
#define REPORTER_CONFIG_LOG_FILE_NAME_H_

#include <string>
#include <string_view>

namespace zentralog {

struct LogFileNameParts {
  std::string moduleFileName;  // the module the log belongs to
  std::string logLocation;     // a folder, or a full file name ending in ".elf" (any case)
  bool computerNameInLogName = false;
  std::string computerName;
  std::string defaultFolder;  // used when `logLocation` is empty
};

// The module's name with the extension ".elf", placed in `logLocation` (or the default
// folder), or `logLocation` itself when that names an ".elf" file; "\" counts as "/". With
// `computerNameInLogName`, "_" and the computer name (at most 15 characters, each of
// " * / : < > ? \ | made "_") go before the extension.
std::string composeLogFileName(const LogFileNameParts& parts);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_LOG_FILE_NAME_H_
