/*
 * Keeps a failed delivery's archive in the log folder and prunes the folder's .zip files to the
 * kKeptFailedReports names that sort greatest. Every filesystem error is swallowed through the
 * error_code overloads.
 */
#include "reporter/send/keep_failed_report.h"

#include <algorithm>
#include <filesystem>

namespace zentralog {

std::vector<std::string> surplusFailedReports(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  if (names.size() <= kKeptFailedReports) {
    return {};
  }
  // After sorting, the leading names are the surplus: with 12 names, the 2 smallest are returned
  // for deletion.
  names.resize(names.size() - kKeptFailedReports);
  return names;
}

void KeepFailedReport(const std::string& archive, const std::string& logFolder,
                      const std::string& attachedName) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target = fs::path(logFolder) / attachedName;
  if (!fs::exists(target, error)) {
    fs::rename(archive, target, error);
    if (error) {
      // Another file system: copied, then the temporary archive goes with the others.
      fs::copy_file(archive, target, error);
    }
  }
  std::vector<std::string> names;
  // The newly kept archive is counted too. A directory that cannot be opened yields no entries, so
  // nothing is removed.
  for (const fs::directory_entry& entry : fs::directory_iterator(logFolder, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == ".zip") {
      names.push_back(entry.path().filename().string());
    }
  }
  for (const std::string& name : surplusFailedReports(std::move(names))) {
    fs::remove(fs::path(logFolder) / name, error);
  }
}

}  // namespace zentralog
