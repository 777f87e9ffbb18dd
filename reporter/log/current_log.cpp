/*
 * Keeps one process-wide log object and runs the pipeline's log steps on it. checkDuplicateInLog
 * and writeReportToLog each open it through openCurrentLog, which locks the file, and free it on
 * every return through ScopedCurrentLogRelease, so the lock is held only for one step. A duplicate
 * is the newest entry whose item "2.7" begins with the fingerprint, and its count lives in item
 * "2.8". DiscardLogOfOtherVersion frees the current log first and reads the file with a separate
 * read-only object.
 */
#include "reporter/log/current_log.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>

#include "reporter/config/environment_expansion.h"
#include "reporter/config/zentra_module_options.h"

namespace zentralog {

namespace {

struct CurrentLog {
  // The path exactly as the caller passed it, before OpenLog resolves it, so reuse compares caller
  // strings.
  std::string requestedPath;
  std::unique_ptr<TLogFile> log;
};

CurrentLog& current() {
  // Created on first use and shared by every call in the process.
  static CurrentLog instance;
  return instance;
}

// The item's value as a count; 1 when it is not a number.
long long countOf(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12" gives 12; "12x" or "" gives 1, because parsing fails or stops before the end.
  return error == std::errc() && end == text.data() + text.size() ? value : 1;
}

// Raises item "2.8" of entry `index` by one; a value that is not a number counts as 1.
void raiseCount(TLogFile& log, int index) {
  // An entry without item "2.8" reads as empty, counts as 1 and becomes 2; SetField then adds the
  // item with the caption "Count".
  const long long count = countOf(log.GetField("2.8", index)) + 1;
  log.SetField("2.8", std::to_string(count), index, "Count");
}

int newestEntryWith(const TLogFile& log, std::string_view fingerprint) {
  const std::string_view key = "2.7";
  // FindEntry takes spans, so the single key and value are passed as one-element spans over these
  // locals.
  return log.FindEntry({&key, 1}, {&fingerprint, 1});
}

// Frees the current log when the scope ends.
class ScopedCurrentLogRelease {
 public:
  ScopedCurrentLogRelease() = default;
  ScopedCurrentLogRelease(const ScopedCurrentLogRelease&) = delete;
  ScopedCurrentLogRelease& operator=(const ScopedCurrentLogRelease&) = delete;
  ~ScopedCurrentLogRelease() { freeCurrentLog(); }
};

}  // namespace

std::string logPathOf(const TZentraModuleOptions& options) {
  return expandEnvironmentReferences(options.LogFileName(""));
}

TLogFile* openCurrentLog(const std::string& path, std::string& error) {
  CurrentLog& log = current();
  // Only an existing log for the same requested path is reused; any other path closes the old file
  // first, even when the new one then fails to open.
  if (log.log && log.requestedPath == path) {
    return log.log.get();
  }
  freeCurrentLog();
  auto opened = std::make_unique<TLogFile>();
  // On failure `opened` is destroyed on return, closing whatever it had opened.
  if (!opened->OpenLog(path, /*readOnly=*/false)) {
    error = opened->lastError();
    return nullptr;
  }
  log.requestedPath = path;
  log.log = std::move(opened);
  return log.log.get();
}

void freeCurrentLog() {
  CurrentLog& log = current();
  log.log.reset();
  log.requestedPath.clear();
}

DuplicateCheckResult checkDuplicateInLog(const std::string& path, std::string_view fingerprint,
                                         bool countIt) {
  // Declared first, so it runs after every return, once the count has been stored.
  const ScopedCurrentLogRelease release;
  DuplicateCheckResult result;
  TLogFile* log = openCurrentLog(path, result.error);
  if (log == nullptr) {
    result.ok = false;
    return result;
  }
  const int index = newestEntryWith(*log, fingerprint);
  // FindEntry returns -1 when no entry matches.
  result.duplicate = index != -1;
  if (result.duplicate && countIt) {
    raiseCount(*log, index);
    if (!log->StoreLog()) {
      result.ok = false;
      result.error = log->lastError();
    }
  }
  return result;
}

LogWriteResult writeReportToLog(const LogWriteRequest& request) {
  const ScopedCurrentLogRelease release;
  LogWriteResult result;
  TLogFile* log = openCurrentLog(request.path, result.error);
  if (log == nullptr) {
    result.ok = false;
    return result;
  }
  if (!request.duplicate) {
    // An empty fingerprint is never searched: an empty prefix would match every entry that has
    // item "2.7".
    const int index = request.countDuplicates && !request.fingerprint.empty()
                          ? newestEntryWith(*log, request.fingerprint)
                          : -1;
    if (index != -1) {
      raiseCount(*log, index);
    } else {
      log->AddEntry(request.report, request.limit);
    }
  }
  if (request.keepEntireLog) {
    // Taken after the append and before the save, so it holds the new entry even when saving
    // fails.
    result.entireLog = log->wholeText();
  }
  // With `save` false nothing is written; the scope guard then closes the file unchanged.
  if (request.save && !log->StoreLog()) {
    result.ok = false;
    result.error = log->lastError();
  }
  return result;
}

bool DiscardLogOfOtherVersion(const std::string& path, std::string_view programVersion) {
  // The current log's exclusive lock would block the shared lock taken below, even within this
  // process, until the lock wait ran out.
  freeCurrentLog();
  std::string resolved;
  std::string version;
  {
    // The block closes the read-only file before it is removed.
    TLogFile log;
    if (!log.OpenLog(path, /*readOnly=*/true) || log.count() == 0) {
      return false;
    }
    resolved = log.path();
    // The last entry is the newest.
    version = log.GetField("1.3", static_cast<int>(log.count()) - 1);
  }
  // A log whose newest entry has no item "1.3" is kept.
  if (version.empty() || version == programVersion) {
    return false;
  }
  std::error_code error;
  // The error_code overload turns a failed removal into false instead of an exception.
  return std::filesystem::remove(resolved, error);
}

}  // namespace zentralog
