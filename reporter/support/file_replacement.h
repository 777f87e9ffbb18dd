// Replacing a file's whole content so that a failure at any point leaves the old content.
#ifndef REPORTER_SUPPORT_FILE_REPLACEMENT_H_
#define REPORTER_SUPPORT_FILE_REPLACEMENT_H_

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zentralog {

// A new content for an existing file, written into a temporary file in the same folder and renamed
// over the file by `commit`. A symbolic link is followed: the file it names gets the new
// content and the link stays. The new file keeps the old one's mode and, where the process
// may set them, its owner and group. The temporary file is removed again when the object is
// destroyed without a successful commit, so a failure (a full disk, a file-size limit) leaves
// the file as it was and nothing beside it. Failures are values with a one-line `error`.
// A write beyond a file-size limit also raises SIGXFSZ, which ends the process unless the
// caller ignores it.
class ScopedFileReplacement final {
 public:
  explicit ScopedFileReplacement(const std::filesystem::path& path);
  ScopedFileReplacement(const ScopedFileReplacement&) = delete;
  ScopedFileReplacement& operator=(const ScopedFileReplacement&) = delete;
  ~ScopedFileReplacement();

  // Creates the empty temporary file; false when the folder does not allow it.
  [[nodiscard]] bool create(std::string& error);
  // The temporary file, for a program that writes the new content itself; empty before
  // `create`.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // Appends `bytes` to the temporary file.
  [[nodiscard]] bool append(std::span<const std::uint8_t> bytes, std::string& error);
  // Appends the first `length` bytes of the file at `source` (for instance the file being
  // replaced).
  [[nodiscard]] bool appendFileStart(const std::string& source, std::uint64_t length,
                                     std::string& error);
  // Flushes the temporary file to the disk, gives it the file's mode and owner and renames
  // it over the file, which must exist.
  [[nodiscard]] bool commit(std::string& error);

 private:
  bool fail(const std::string& what, std::string& error) const;

  std::string target_;
  std::string temporaryPath_;
  int handle_ = -1;
};

// Replaces the content of the file at `path` with `bytes` through a ScopedFileReplacement.
[[nodiscard]] bool replaceWholeFile(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_FILE_REPLACEMENT_H_
