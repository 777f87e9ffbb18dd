#include "reporter/log/usable_path.h"

#include <fcntl.h>
#include <unistd.h>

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
  const bool existed = access(path.c_str(), F_OK) == 0;
  const int handle = retryOnInterrupt(
      [&] { return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644); });
  if (handle < 0) {
    return false;
  }
  close(handle);
  if (!existed) {
    unlink(path.c_str());
  }
  return true;
}

// The folder, created when missing; false when it cannot be made.
bool makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::string UsablePath(const std::string& path, bool createProgramSubfolder, bool readOnly) {
  if (canOpen(path, readOnly)) {
    return path;
  }
  std::filesystem::path folder = logFolder();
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
