#include "reporter/config/user_folders.h"

#include <unistd.h>

#include <cstdlib>

namespace zentralog {

namespace {

constexpr const char* kFolderName = "/ZentraLog";

// The XDG base folder in `variable`, which counts only when absolute; else $HOME + fallback.
std::string baseFolder(const char* variable, const char* homeRelative) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    return value;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + homeRelative;
}

}  // namespace

std::string logFolder() {
  return baseFolder("XDG_STATE_HOME", "/.local/state") + kFolderName;
}

std::string placementFolder() {
  return baseFolder("XDG_CONFIG_HOME", "/.config") + kFolderName;
}

std::string computerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    return {};
  }
  return name;
}

}  // namespace zentralog
