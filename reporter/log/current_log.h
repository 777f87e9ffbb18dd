// The process-wide current log object and the log steps of the handling pipeline: the
// duplicate check with counting, writing a report, and discarding a log of another version.
#ifndef REPORTER_LOG_CURRENT_LOG_H_
#define REPORTER_LOG_CURRENT_LOG_H_

#include <string>
#include <string_view>

#include "reporter/log/log_file.h"

namespace zentralog {

class TZentraModuleOptions;

// The log path of the options in force: `LogFileName` with environment references
// expanded, cut at its first NUL character.
std::string logPathOf(const TZentraModuleOptions& options);

// The current log object for `path`: the existing one when it was opened for the same path,
// else a new one (the old one is freed, which closes its file). nullptr when the new log
// cannot be opened, with the reason in `error`. Only the handling thread may call it.
TLogFile* openCurrentLog(const std::string& path, std::string& error);

// Frees the current log object, closing its file; nothing happens without one.
void freeCurrentLog();

struct LogStepResult {
  bool ok = true;
  std::string error;  // why the step failed
};

struct DuplicateCheckResult : LogStepResult {
  bool duplicate = false;
};

// Looks for the newest entry whose item "2.7" is `fingerprint`. With `countIt`, that entry's
// item "2.8" is raised by one (a value that is not a number counts as 1) and the log saved.
// The current log is freed in every case.
DuplicateCheckResult checkDuplicateInLog(const std::string& path, std::string_view fingerprint,
                                         bool countIt);

struct LogWriteRequest {
  std::string path;
  std::string_view report;
  bool duplicate = false;  // a duplicate is not appended again
  // With `countDuplicates`, an entry with the same `fingerprint` (item "2.7") that another
  // process wrote since the duplicate check has its count raised instead of a new entry.
  bool countDuplicates = false;
  std::string_view fingerprint;
  int limit = -1;              // `LogErrorCount`: entries kept, -1 for all
  bool keepEntireLog = false;  // `SendEntireLog`: return the whole log text
  bool save = true;            // false when an event cancelled the writing
};

struct LogWriteResult : LogStepResult {
  std::string entireLog;  // the whole log text, when asked for
};

// One attempt at writing a report: open the current log (which locks it), append the report
// unless it is a duplicate, keep the whole text when asked, save; the current log is freed
// in every case.
// The caller reports a failure and may retry.
LogWriteResult writeReportToLog(const LogWriteRequest& request);

// Deletes the log at `path` when the item "1.3" of its newest entry is present and differs
// from `programVersion`; true when it was deleted.
bool DiscardLogOfOtherVersion(const std::string& path, std::string_view programVersion);

}  // namespace zentralog

#endif  // REPORTER_LOG_CURRENT_LOG_H_
