// A zip archive written file by file, deflated at level 9 and optionally encrypted with the
// zip format's traditional password encryption.
#ifndef REPORTER_ATTACH_ZIP_WRITER_H_
#define REPORTER_ATTACH_ZIP_WRITER_H_

#include <string>

namespace zentralog {

// Owns the archive from creation to destruction; destruction closes the last entry and the
// archive. Not thread-safe.
class TZipWriter final {
 public:
  // Deletes an existing file at `archivePath` and creates a new archive there. When that
  // fails, IsOpen() is false and AddFile fails. An empty `password` means no encryption.
  TZipWriter(const std::string& archivePath, std::string password);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  bool IsOpen() const { return archive_ != nullptr; }

  // Adds the whole file at `path` as the entry `name`, dated with the file's last-write time
  // in local time. False when the file cannot be read or the archive reports an error; the
  // archive then stays usable for further files.
  [[nodiscard]] bool AddFile(const std::string& path, const std::string& name);

 private:
  void* archive_ = nullptr;
  std::string password_;
};

}  // namespace zentralog

#endif  // REPORTER_ATTACH_ZIP_WRITER_H_
