/*
 * Implements the replacement with POSIX calls, in the order create, append or appendFileStart,
 * then commit. The target is resolved once at construction, and the temporary file is made hidden
 * beside it. Commit reopens that file, copies the target's mode and tries to copy its owner,
 * flushes it and renames it over the target. Until commit clears temporaryPath_, the destructor
 * unlinks the temporary file, so any early return leaves the target as it was.
 */
#include "reporter/support/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

namespace {

namespace fs = std::filesystem;

// The file that `path` names, symbolic links followed; `path` itself when it does not
// exist yet.
std::string resolvedTarget(const fs::path& path) {
  std::error_code error;
  // canonical fails for a missing path, which then stays as given; a followed link means the
  // rename replaces the file it names, not the link.
  const fs::path resolved = fs::canonical(path, error);
  return error ? path.string() : resolved.string();
}

bool writeAll(int handle, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = retryOnInterrupt([&] { return write(handle, bytes, size); });
    if (put <= 0) {
      if (put == 0) {
        errno = ENOSPC;
      }
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Makes the renaming itself durable.
void syncFolder(const std::string& file) {
  const std::string folder = fs::path(file).parent_path().string();
  // A bare file name has an empty parent, meaning the current folder; a failure to open or flush
  // is ignored, as the rename has already happened.
  const int handle =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle >= 0) {
    fsync(handle);
    close(handle);
  }
}

}  // namespace

ScopedFileReplacement::ScopedFileReplacement(const fs::path& path)
    : target_(resolvedTarget(path)) {}

ScopedFileReplacement::~ScopedFileReplacement() {
  if (handle_ >= 0) {
    close(handle_);
  }
  if (!temporaryPath_.empty()) {
    unlink(temporaryPath_.c_str());
  }
}

bool ScopedFileReplacement::fail(const std::string& what, std::string& error) const {
  error = what + ": " + std::strerror(errno);
  return false;
}

bool ScopedFileReplacement::create(std::string& error) {
  const fs::path target(target_);
  // The same folder as the target keeps the rename within one file system; for /etc/app.conf the
  // pattern is /etc/.app.conf.new-XXXXXX, whose X's mkostemp replaces in place.
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
  const int handle = mkostemp(pattern.data(), O_CLOEXEC);
  if (handle < 0) {
    return fail("cannot create a temporary file beside " + target_, error);
  }
  handle_ = handle;
  temporaryPath_ = pattern;
  return true;
}

bool ScopedFileReplacement::append(std::span<const std::uint8_t> bytes, std::string& error) {
  if (!writeAll(handle_, bytes.data(), bytes.size())) {
    return fail("cannot write " + temporaryPath_, error);
  }
  return true;
}

bool ScopedFileReplacement::appendFileStart(const std::string& sourcePath, std::uint64_t length,
                                            std::string& error) {
  const int source =
      retryOnInterrupt([&] { return open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC); });
  if (source < 0) {
    return fail("cannot read " + sourcePath, error);
  }
  // A one MiB heap buffer; each read asks for at most the remaining length, so 3.5 MiB takes four
  // reads.
  std::vector<std::uint8_t> chunk(1 << 20);
  bool ok = true;
  while (ok && length > 0) {
    const ssize_t got = retryOnInterrupt(
        [&] { return read(source, chunk.data(), std::min<std::uint64_t>(chunk.size(), length)); });
    if (got <= 0) {
      if (got == 0) {
        errno = EIO;  // the file became shorter
      }
      ok = fail("cannot read " + sourcePath, error);
      break;
    }
    ok = append({chunk.data(), static_cast<std::size_t>(got)}, error);
    length -= static_cast<std::uint64_t>(got);
  }
  close(source);
  return ok;
}

bool ScopedFileReplacement::commit(std::string& error) {
  if (temporaryPath_.empty()) {
    errno = EINVAL;
    return fail("no new content for " + target_, error);
  }
  // A program may have written the temporary file through its path: open it again.
  if (handle_ >= 0) {
    close(handle_);
  }
  handle_ = retryOnInterrupt([&] { return open(temporaryPath_.c_str(), O_RDONLY | O_CLOEXEC); });
  if (handle_ < 0) {
    return fail("cannot open " + temporaryPath_, error);
  }
  struct stat original {};
  if (stat(target_.c_str(), &original) != 0) {
    return fail("cannot read " + target_, error);
  }
  // A group or owner that this process may not give is left as the new file has it.
  if (fchown(handle_, original.st_uid, original.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(handle_, static_cast<uid_t>(-1), original.st_gid);
  }
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
  // st_mode.
  if (fchmod(handle_, original.st_mode & 07777) != 0) {
    return fail("cannot set the mode of " + temporaryPath_, error);
  }
  // Flushing before the rename means that after it the target name does not point to content still
  // unwritten.
  if (fsync(handle_) != 0) {
    return fail("cannot flush " + temporaryPath_ + " to the disk", error);
  }
  if (rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    return fail("cannot replace " + target_, error);
  }
  // Cleared so the destructor does not unlink that name after the rename; the handle is still
  // closed there.
  temporaryPath_.clear();
  syncFolder(target_);
  return true;
}

bool replaceWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes,
                      std::string& error) {
  ScopedFileReplacement replacement(path);
  // The && chain stops at the first failing step, leaving its error; the destructor then removes
  // the temporary file.
  return replacement.create(error) && replacement.append(bytes, error) && replacement.commit(error);
}

}  // namespace zentralog
