// The file side of the log: opening, locking, reading and rewriting it.
#include "reporter/log/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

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
  // A file system that cannot flush (EINVAL) has nothing to flush to a disk.
  return retryOnInterrupt([&] { return ftruncate(handle, offset); }) == 0 &&
         (fdatasync(handle) == 0 || errno == EINVAL);
}

// Whether `path` names the file open as `handle`: another process may have renamed it aside
// or removed it while this one waited for the lock.
bool namesOpenFile(const std::string& path, int handle) {
  struct stat named {};
  struct stat open {};
  return stat(path.c_str(), &named) == 0 && fstat(handle, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// "<folder>/<stem>-too-large-<date and time>-<process id><extension>" for "<stem><extension>".
std::string asideName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    dot = path.size();
  }
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path.substr(0, dot) + "-too-large-" + stamp + "-" + std::to_string(getpid()) +
         path.substr(dot);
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
  if (handle_ < 0) {
    return;
  }
  // Still under the lock: the file made only to be locked goes again, unless another
  // process wrote into it before this one got the lock.
  struct stat status {};
  if (created_ && !stored_ && fstat(handle_, &status) == 0 && status.st_size == 0) {
    unlink(path_.c_str());
  }
  ::close(handle_);
  handle_ = -1;
  created_ = false;
  stored_ = false;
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
  if (path.empty()) {
    return true;
  }
  // Each renaming or replacing of the file by another process costs one more try.
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    switch (tryOpen()) {
      case OpenResult::kOpened:
      case OpenResult::kNoFile:
        return true;
      case OpenResult::kFailed:
        return false;
      case OpenResult::kAgain:
        break;
    }
  }
  return fail("log file " + path + " keeps being replaced by other processes");
}

TLogFile::OpenResult TLogFile::tryOpen() {
  close();
  // Without O_NONBLOCK a FIFO would block the open; a device or FIFO would never end the
  // read. Only regular files are logs.
  int handle = -1;
  if (readOnly_) {
    handle =
        retryOnInterrupt([&] { return open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (handle < 0 && errno == ENOENT) {
      return OpenResult::kNoFile;
    }
  } else {
    handle = retryOnInterrupt([&] {
      return open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
    });
    created_ = handle >= 0;
    if (handle < 0 && errno == EEXIST) {
      handle =
          retryOnInterrupt([&] { return open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK); });
    }
  }
  if (handle < 0) {
    if (!readOnly_ && errno == ENOENT) {
      return OpenResult::kAgain;  // removed between the two opens
    }
    fail(describeErrno("cannot open log file", path_));
    return OpenResult::kFailed;
  }
  handle_ = handle;
  struct stat status {};
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    created_ = false;
    close();
    fail("log file " + path_ + " is not a regular file");
    return OpenResult::kFailed;
  }
  if (!lockWithinWait(readOnly_ ? LOCK_SH : LOCK_EX)) {
    const std::string message = "log file " + path_ + " is locked by another writer";
    created_ = false;  // without the lock, the file is not this object's to remove
    close();
    fail(message);
    return OpenResult::kFailed;
  }
  if (!namesOpenFile(path_, handle)) {
    created_ = false;
    return OpenResult::kAgain;
  }
  if (fstat(handle, &status) != 0) {
    fail(describeErrno("cannot read log file", path_));
    close();
    return OpenResult::kFailed;
  }
  if (status.st_size > kLargestLoadedLog) {
    if (readOnly_) {
      const std::string message = "log file " + path_ + " is too large to load (" +
                                  std::to_string(status.st_size) + " bytes, at most " +
                                  std::to_string(kLargestLoadedLog) + ")";
      close();
      fail(message);
      return OpenResult::kFailed;
    }
    return moveTooLargeLogAside(status.st_size) ? OpenResult::kAgain : OpenResult::kFailed;
  }
  std::string text;
  if (!readAll(handle, text)) {
    const std::string message = describeErrno("cannot read log file", path_);
    close();
    fail(message);
    return OpenResult::kFailed;
  }
  // A reader keeps the file open but lets writers in again.
  if (readOnly_) {
    flock(handle, LOCK_UN);
  }
  entries_ = splitLogEntries(std::move(text));
  return OpenResult::kOpened;
}

bool TLogFile::lockWithinWait(int operation) {
  const auto deadline = std::chrono::steady_clock::now() + lockWait_;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (flock(handle_, operation | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

bool TLogFile::moveTooLargeLogAside(std::int64_t size) {
  const std::string aside = asideName(path_);
  if (rename(path_.c_str(), aside.c_str()) != 0) {
    const std::string message = describeErrno("cannot rename the too large log file", path_) +
                                " (" + std::to_string(size) + " bytes)";
    close();
    fail(message);
    return false;
  }
  close();
  return true;
}

bool TLogFile::StoreLog() {
  if (readOnly_) {
    return fail("log file " + path_ + " is open for reading only");
  }
  if (handle_ < 0) {
    return fail(path_.empty() ? std::string("the log has no file name")
                              : "log file " + path_ + " is not open");
  }
  std::string text = wholeText();
  if (endsWithFiveLineBreaks(text)) {
    text.resize(text.size() - kLineBreak.size());
  }
  if (!writeAll(handle_, text)) {
    return fail(describeErrno("cannot write log file", path_));
  }
  stored_ = true;
  return true;
}

}  // namespace zentralog
