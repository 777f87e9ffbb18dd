/*
 * Looks up the process's real user with getpwuid_r, using a fixed 16384-byte buffer.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "reporter/send/owner_name.h"

namespace zentralog {

std::string OwnerName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // An error, such as a buffer too small for the entry, or a missing entry gives an empty name
  // without a retry.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  const std::string gecos = entry.pw_gecos != nullptr ? entry.pw_gecos : "";
  std::string name = gecos.substr(0, gecos.find(','));
  if (name.empty() && entry.pw_name != nullptr) {
    name = entry.pw_name;
  }
  return name;
}

}  // namespace zentralog
