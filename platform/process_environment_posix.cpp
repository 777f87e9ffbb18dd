/*
 * Adds absent environment variables as empty without touching existing ones, and sets one variable
 * over any value it has.
 */
#include "platform/process_environment.h"

#include <cstdlib>

namespace platform {

bool reserveEnvironmentVariables(std::span<const char* const> names) {
  bool added = true;
  for (const char* name : names) {
    if (std::getenv(name) == nullptr && setenv(name, "", /*overwrite=*/0) != 0) {
      // A failed addition gives false, but the remaining names are still tried.
      added = false;
    }
  }
  return added;
}

bool setEnvironmentVariable(const char* name, const std::string& value) {
  return setenv(name, value.c_str(), /*overwrite=*/1) == 0;
}

}  // namespace platform
