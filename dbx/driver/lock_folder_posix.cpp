// Choosing the embedded engine's lock folder.
#include "dbx/driver/lock_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbx/driver/driver_failure.h"

namespace dbx::driver {

void ensurePrivateLockFolder() {
  const char* current = std::getenv("FIREBIRD_LOCK");
  // An empty FIREBIRD_LOCK counts as unset, which is why the setenv at the end overwrites it.
  if (current != nullptr && current[0] != '\0')
    return;

  const std::string folder = "/tmp/dbxfb-lock-" + std::to_string(getuid());
  // EEXIST is accepted because a folder left by an earlier run, or any other entry under that
  // name, is judged by the lstat check that follows.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw DriverFailure(DBX_ERROR_CLIENT,
                        "cannot create lock folder " + folder + ": " + std::strerror(errno));
  }
  struct stat info;
  // lstat rather than stat, so a symbolic link at that path fails S_ISDIR instead of being
  // followed; the 077 mask rejects any group or other permission bit.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    throw DriverFailure(DBX_ERROR_CLIENT,
                        "lock folder " + folder + " is not a private folder of this user");
  }
  setenv("FIREBIRD_LOCK", folder.c_str(), /*overwrite=*/1);
}

}  // namespace dbx::driver
