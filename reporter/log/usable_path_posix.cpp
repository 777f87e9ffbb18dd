#include "reporter/log/usable_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "reporter/config/own_module.h"
#include "reporter/config/user_folders.h"
#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

namespace {

bool canOpen(const std::string& path, bool readOnly) {
  if (path.empty()) {
    return false;
  }
  // O_NONBLOCK keeps a FIFO from blocking the trial.
  if (readOnly) {
    const int handle =
        retryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (handle < 0) {
      return false;
    }
    close(handle);
    return true;
  }
  const int handle =
      retryOnInterrupt([&] { return open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK); });
  if (handle >= 0) {
    close(handle);
    return true;
  }
  if (errno != ENOENT) {
    return false;
  }
  // A missing file is not created to try: another process that opens it meanwhile would
  // write into a file that this trial then deletes. The folder must let it be created.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The folder, created when missing; false when it cannot be made.
bool makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::string UsablePath(const std::string& path, bool createProgramSubfolder, bool readOnly) {
  std::filesystem::path folder = logFolder();
  // A log named into the default folder, which does not exist on first use, is judged once
  // the folder is there; otherwise the first log would go to the fallback and later ones
  // to the named path.
  if (!readOnly && std::filesystem::path(path).parent_path() == folder) {
    makeFolder(folder);
  }
  if (canOpen(path, readOnly)) {
    return path;
  }
  if (!makeFolder(folder)) {
    return path;
  }
  if (createProgramSubfolder) {
    folder /= std::filesystem::path(currentModuleFileName()).stem();
    if (!makeFolder(folder)) {
      return path;
    }
  }
  const std::string fallback = (folder / std::filesystem::path(path).filename()).string();
  return canOpen(fallback, readOnly) ? fallback : path;
}

}  // namespace zentralog
