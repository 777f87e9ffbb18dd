/*
 * Sorts the path's status, links followed, into the one accepted kind (a regular file) and
 * one-line errors for a missing file, a folder, a failed status query and any other kind.
 */
#include "tools/zlbuild/input_file.h"

#include <filesystem>
#include <system_error>

namespace zlbuild {

bool checkInputFile(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code statusError;
  // The error_code overload does not throw; when the status cannot be determined, the type is none
  // or unknown and statusError holds the reason shown below.
  const fs::file_status status = fs::status(path, statusError);
  switch (status.type()) {
    case fs::file_type::regular:
      return true;
    case fs::file_type::not_found:
      error = "cannot read " + path + ": no such file";
      return false;
    case fs::file_type::directory:
      error = "cannot read " + path + ": it is a folder";
      return false;
    case fs::file_type::none:
    case fs::file_type::unknown:
      error = "cannot read " + path + ": " + statusError.message();
      return false;
    // Any other kind, such as a FIFO, socket or device, is refused.
    default:
      error = "cannot read " + path + ": not a regular file";
      return false;
  }
}

}  // namespace zlbuild
