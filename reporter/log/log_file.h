// The log file: the bug reports of earlier errors of a program, one entry per distinct
// error, read whole into memory and rewritten whole on every save.
#ifndef REPORTER_LOG_LOG_FILE_H_
#define REPORTER_LOG_LOG_FILE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// Several processes may share one log. Opened for writing, the file (created when missing)
// stays open and locked exclusively from `OpenLog` until the object is destroyed, so that a
// load, the changes and `StoreLog` are one step for every other process; the entries are
// read once the lock is held. Opened for reading only, the file is read under a shared lock
// that is then released. A lock that another process holds longer than the lock wait makes
// the opening fail. A file larger than `kLargestLoadedLog` is never loaded: for writing it
// is renamed aside (kept) and a new log started, for reading the opening fails. Failures are
// values: the operation returns false and `lastError()` says what failed; the entries in
// memory stay as they were. Not thread-safe: the reporter handles one report at a time.
class TLogFile final {
 public:
  static constexpr std::int64_t kLargestLoadedLog = 64 * 1024 * 1024;
  static constexpr std::chrono::milliseconds kDefaultLockWait{10000};

  explicit TLogFile(std::chrono::milliseconds lockWait = kDefaultLockWait) : lockWait_(lockWait) {}
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;
  ~TLogFile();

  // Resolves `path` with `UsablePath` (asking for the program subfolder), then opens, locks
  // and loads the file; for reading only, a missing file gives an empty log without a file,
  // and so does an empty path. False when the file cannot be opened, locked in time or read,
  // is not a regular file, or (for reading) is too large.
  bool OpenLog(const std::string& path, bool readOnly);
  // Opens and loads exactly `path`, without looking for a usable fallback.
  bool openExactly(const std::string& path, bool readOnly);

  const std::string& path() const { return path_; }
  std::size_t count() const { return entries_.size(); }
  const std::string& entry(std::size_t index) const { return entries_.at(index); }
  // The entries joined, each followed by a line break.
  std::string wholeText() const;

  // Removes the oldest entries so that at most `limit` - 1 remain (no removal for -1), then
  // appends `report` followed by three line breaks.
  void AddEntry(std::string_view report, int limit);

  // Writes the whole text from the start of the file, cuts the file there and flushes it to
  // the disk. The space is reserved first, so a full disk or a size limit fails before the
  // stored text is touched. When the text ends with five or more line breaks, the last one
  // is not written. False without a file opened for writing.
  bool StoreLog();

  // The index of the newest entry in which every item keys[i] begins with values[i]; -1 when
  // none matches or the spans differ in length.
  int FindEntry(std::span<const std::string_view> keys,
                std::span<const std::string_view> values) const;

  // The value of item `key` of entry `index`; empty when the index is out of range or the
  // item is absent.
  std::string GetField(std::string_view key, int index) const;

  // Replaces item `key` of entry `index`, or adds it with `caption` when absent; false when
  // the index is out of range or nothing could be changed.
  bool SetField(std::string_view key, std::string_view value, int index, std::string_view caption);

  // The password for deciphering debug names when the log is exported.
  const std::string& password() const { return password_; }
  void setPassword(std::string value) { password_ = std::move(value); }

  const std::string& lastError() const { return lastError_; }

 private:
  enum class OpenResult { kOpened, kNoFile, kFailed, kAgain };

  // One try at opening, locking and loading `path_`; kAgain when the file was replaced or
  // renamed aside while the lock was awaited.
  OpenResult tryOpen();
  // Takes the lock of the open file within the lock wait.
  bool lockWithinWait(int operation);
  // Renames the locked, too large file aside; false when it cannot be.
  bool moveTooLargeLogAside(std::int64_t size);
  // Closes the file, if open; a file created by this object and never stored is removed.
  void close();
  bool fail(std::string message);

  std::chrono::milliseconds lockWait_;
  std::string path_;
  int handle_ = -1;
  bool readOnly_ = false;
  bool created_ = false;  // this object created the file
  bool stored_ = false;   // StoreLog wrote it
  std::vector<std::string> entries_;
  std::string password_;
  std::string lastError_;
};

}  // namespace zentralog

#endif  // REPORTER_LOG_LOG_FILE_H_
