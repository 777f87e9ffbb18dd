/*
 * Builds the log file's path from a module's file name and the LogLocation option. Backslashes in
 * the location become slashes. A location that already names an ".elf" file is used whole.
 * Otherwise the location, or the default folder when the location is empty, gets a trailing "/"
 * and then fileNamePart of the module name with its extension replaced by ".elf". The cleaned
 * computer name can then go before the final extension.
 */
#include "reporter/config/log_file_name.h"

#include <algorithm>

#include "reporter/support/ascii_case.h"
#include "reporter/support/file_name_part.h"

namespace zentralog {

namespace {

constexpr std::string_view kLogExtension = ".elf";
constexpr std::size_t kComputerNameLength = 15;
constexpr std::string_view kUnsafeInFileNames = "\"*/:<>?\\|";

// Where the extension of `name` starts (its last "." after the last "/"), or npos.
std::size_t extensionStart(std::string_view name) {
  // Only a dot after the last slash counts: "a.b/c" gives npos because the dot at 1 lies before
  // the slash at 3, while "dir/app.so" gives 7.
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string_view::npos;
  }
  return dot;
}

std::string withLogExtension(std::string_view name) {
  // With npos, substr keeps the whole name, so "app" and "app.so" both become "app.elf".
  return std::string(name.substr(0, extensionStart(name))) + std::string(kLogExtension);
}

bool hasLogExtension(std::string_view name) {
  const std::size_t start = extensionStart(name);
  return start != std::string_view::npos && equalsIgnoringCase(name.substr(start), kLogExtension);
}

std::string safeComputerName(std::string_view computerName) {
  std::string safe(computerName.substr(0, kComputerNameLength));
  for (char& c : safe) {
    if (kUnsafeInFileNames.find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  return safe;
}

}  // namespace

std::string composeLogFileName(const LogFileNameParts& parts) {
  std::string location = parts.logLocation;
  std::replace(location.begin(), location.end(), '\\', '/');
  const std::string name = withLogExtension(parts.moduleFileName);
  std::string result;
  if (hasLogExtension(location)) {
    result = location;
  } else {
    result = location.empty() ? parts.defaultFolder : location;
    // When both the location and the default folder are empty, this gives "/", so the name lands
    // right after it.
    if (result.empty() || result.back() != '/') {
      result += '/';
    }
    result += fileNamePart(name);
  }
  if (parts.computerNameInLogName) {
    const std::size_t start = extensionStart(result);
    // With no extension the suffix goes at the end; "/logs/app.elf" with computer "PC:1" gives
    // "/logs/app_PC_1.elf".
    result.insert(start == std::string::npos ? result.size() : start,
                  "_" + safeComputerName(parts.computerName));
  }
  return result;
}

}  // namespace zentralog
