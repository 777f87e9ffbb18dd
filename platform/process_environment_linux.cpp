#include "platform/process_environment.h"

#include <unistd.h>

#include <cstring>

extern char** environ;

namespace platform {

std::vector<char*> childEnvironment() {
  // Linux refuses a single argument or environment string of 32 pages or more, its
  // terminating NUL counted (MAX_ARG_STRLEN in the kernel).
  const std::size_t limit = 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<char*> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (strnlen(*entry, limit) < limit) {
      entries.push_back(*entry);
    }
  }
  entries.push_back(nullptr);
  return entries;
}

}  // namespace platform
