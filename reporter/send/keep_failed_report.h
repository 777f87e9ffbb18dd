// The archive of a failed delivery kept in the log folder, with at most ten kept there.
#ifndef REPORTER_SEND_KEEP_FAILED_REPORT_H_
#define REPORTER_SEND_KEEP_FAILED_REPORT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace zentralog {

inline constexpr std::size_t kKeptFailedReports = 10;

// Of the sorted `names`, those to delete so that the kKeptFailedReports greatest remain.
std::vector<std::string> surplusFailedReports(std::vector<std::string> names);

// Moves `archive` into `logFolder` as `attachedName` (a move onto an existing name does
// nothing), then deletes the surplus of the folder's "*.zip" files. Failures are ignored.
void KeepFailedReport(const std::string& archive, const std::string& logFolder,
                      const std::string& attachedName);

}  // namespace zentralog

#endif  // REPORTER_SEND_KEEP_FAILED_REPORT_H_
