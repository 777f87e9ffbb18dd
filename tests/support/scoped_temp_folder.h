// A private temporary folder for one test, removed with everything in it when the object
// goes away.
#ifndef TESTS_SUPPORT_SCOPED_TEMP_FOLDER_H_
#define TESTS_SUPPORT_SCOPED_TEMP_FOLDER_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace zltest {

class ScopedTempFolder final {
 public:
  // Creates a new, empty folder under gtest's temporary folder whose name starts with
  // `prefix`. A folder that cannot be made adds a failure to the current test and leaves
  // path() empty.
  explicit ScopedTempFolder(std::string_view prefix = "zl_test");
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` inside the folder.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // Writes `bytes` to `name` inside the folder and gives the file's path.
  std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zltest

#endif  // TESTS_SUPPORT_SCOPED_TEMP_FOLDER_H_
