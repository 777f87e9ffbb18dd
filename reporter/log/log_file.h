// The log file: the bug reports of earlier errors of a program, one entry per distinct
// error, read whole into memory and rewritten whole on every save.
#ifndef REPORTER_LOG_LOG_FILE_H_
#define REPORTER_LOG_LOG_FILE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

// The file stays open from `OpenLog` (when it existed) or the first `StoreLog` (which
// creates it, locked exclusively) until the object is destroyed. Failures are values: the
// operation returns false and `lastError()` says what failed; the entries in memory stay as
// they were. Not thread-safe: the reporter handles one report at a time.
class TLogFile final {
 public:
  TLogFile() = default;
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;
  ~TLogFile();

  // Resolves `path` with `UsablePath` (asking for the program subfolder), then opens and
  // loads the file when it exists; an empty path gives an empty log without a file. False
  // when the file exists but cannot be opened, locked or read.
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

  // Writes the whole text from the start of the file and cuts the file there; without an
  // open file, the file is first created (it must not exist) and locked for others. When the
  // text ends with five or more line breaks, the last one is not written.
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
  // Closes the file, if open.
  void close();
  bool fail(std::string message);

  std::string path_;
  int handle_ = -1;
  bool readOnly_ = false;
  std::vector<std::string> entries_;
  std::string password_;
  std::string lastError_;
};

}  // namespace zentralog

#endif  // REPORTER_LOG_LOG_FILE_H_
