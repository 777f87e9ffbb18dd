// The file side of the log: opening, locking, reading and rewriting it.
#include "reporter/log/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reporter/log/log_text.h"
#include "reporter/log/usable_path.h"
#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

namespace {

std::string describeErrno(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool readAll(int handle, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = retryOnInterrupt([&] { return read(handle, buffer, sizeof buffer); });
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

bool writeAll(int handle, std::string_view text) {
  // Reserving the space first makes a full disk (or a size limit) fail before the old
  // text is overwritten.
  if (!text.empty()) {
    const int reserved = posix_fallocate(handle, 0, static_cast<off_t>(text.size()));
    if (reserved != 0) {
      errno = reserved;
      return false;
    }
  }
  off_t offset = 0;
  while (static_cast<std::size_t>(offset) < text.size()) {
    const ssize_t put = retryOnInterrupt([&] {
      return pwrite(handle, text.data() + offset, text.size() - static_cast<std::size_t>(offset),
                    offset);
    });
    if (put <= 0) {
      return false;
    }
    offset += put;
  }
  return retryOnInterrupt([&] { return ftruncate(handle, offset); }) == 0;
}

// Whether the text ends with at least five line breaks.
bool endsWithFiveLineBreaks(std::string_view text) {
  for (int i = 0; i < 5; ++i) {
    if (!text.ends_with(kLineBreak)) {
      return false;
    }
    text.remove_suffix(kLineBreak.size());
  }
  return true;
}

}  // namespace

TLogFile::~TLogFile() {
  close();
}

void TLogFile::close() {
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
}

bool TLogFile::OpenLog(const std::string& path, bool readOnly) {
  if (path.empty()) {
    return openExactly(path, readOnly);
  }
  return openExactly(UsablePath(path, /*createProgramSubfolder=*/true, readOnly), readOnly);
}

bool TLogFile::openExactly(const std::string& path, bool readOnly) {
  close();
  entries_.clear();
  path_ = path;
  readOnly_ = readOnly;
  if (path.empty() || access(path.c_str(), F_OK) != 0) {
    return true;
  }
  // Without O_NONBLOCK a FIFO would block the open; a device or FIFO would never end the
  // read. Only regular files are logs.
  const int handle = retryOnInterrupt(
      [&] { return open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK); });
  if (handle < 0) {
    return fail(describeErrno("cannot open log file", path));
  }
  handle_ = handle;
  struct stat status {};
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    close();
    return fail("log file " + path + " is not a regular file");
  }
  // Readers share the file; only a file this process created is kept from them.
  if (flock(handle, LOCK_SH | LOCK_NB) != 0) {
    const std::string message = describeErrno("log file is locked:", path);
    close();
    return fail(message);
  }
  std::string text;
  if (!readAll(handle, text)) {
    const std::string message = describeErrno("cannot read log file", path);
    close();
    return fail(message);
  }
  entries_ = splitLogEntries(std::move(text));
  return true;
}

bool TLogFile::StoreLog() {
  if (readOnly_) {
    return fail("log file " + path_ + " is open for reading only");
  }
  if (handle_ < 0) {
    if (path_.empty()) {
      return fail("the log has no file name");
    }
    const int handle = retryOnInterrupt(
        [&] { return open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (handle < 0) {
      return fail(describeErrno("cannot create log file", path_));
    }
    handle_ = handle;
    flock(handle, LOCK_EX | LOCK_NB);
  }
  std::string text = wholeText();
  if (endsWithFiveLineBreaks(text)) {
    text.resize(text.size() - kLineBreak.size());
  }
  if (!writeAll(handle_, text)) {
    return fail(describeErrno("cannot write log file", path_));
  }
  return true;
}

}  // namespace zentralog
