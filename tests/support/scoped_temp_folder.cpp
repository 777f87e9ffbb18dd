/*
 * Makes a unique folder with mkdtemp under gtest's TempDir and deletes its whole tree on
 * destruction. write creates binary files inside it and reports a failed write as a non-fatal
 * expectation.
 */
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace zltest {

ScopedTempFolder::ScopedTempFolder(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::path(::testing::TempDir()) / (std::string(prefix) + "_XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, which is why `pattern` is a mutable string.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern << ": " << std::strerror(errno);
    return;
  }
  path_ = pattern;
}

ScopedTempFolder::~ScopedTempFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
}

std::filesystem::path ScopedTempFolder::write(const std::filesystem::path& name,
                                              std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << file;
  return file;
}

}  // namespace zltest
