/*
 * Round-trips writeWholeFile and readWholeFile, as a string and as a byte vector, over empty,
 * binary and multi-chunk contents. Further cases check that a shorter write truncates a longer
 * file. Reading must fail for a missing file, a folder, or a size above the limit. A system file
 * of unreported size must be read to its end.
 */
#include "reporter/support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

TEST(WholeFile, WrittenBytesReadBackAsTextAndAsBytes) {
  const zltest::ScopedTempFolder folder("whole_file");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> large(200'000);  // several read chunks, the last one partial
  // Multiplying by 7 and keeping the low byte makes neighbouring bytes differ. A chunk placed at a
  // wrong offset, other than a multiple of 256 bytes, would then not compare equal.
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<std::uint8_t>(i * 7);
  }
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {'x'}},
      {"line breaks and zero bytes", {'a', '\r', '\n', 0, 0xFF, 0x1A, 'b'}},
      {"larger than a read chunk", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder / "file";
    ASSERT_TRUE(writeWholeFile(path, c.bytes));
    EXPECT_EQ(readWholeFile<std::vector<std::uint8_t>>(path), c.bytes);
    // The string overload must keep zero bytes, CR LF pairs and 0xFF exactly as written.
    EXPECT_EQ(readWholeFile(path), std::string(c.bytes.begin(), c.bytes.end()));
  }
}

TEST(WholeFile, WriteReplacesALongerFile) {
  const zltest::ScopedTempFolder folder("whole_file");
  const std::filesystem::path path = folder.write("file", "a longer old content");
  ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(readWholeFile(path), "new");
}

TEST(WholeFile, FailuresAreReported) {
  const zltest::ScopedTempFolder folder("whole_file");
  const std::filesystem::path tenBytes = folder.write("ten", "0123456789");
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::size_t maxSize;
    bool readable;
  };
  const Case cases[] = {
      {"missing file", folder / "missing", 100, false},
      {"folder", folder.path(), 100, false},
      {"larger than the limit", tenBytes, 9, false},
      {"exactly the limit", tenBytes, 10, true},
      {"no limit", tenBytes, std::numeric_limits<std::size_t>::max(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readWholeFile(c.path, c.maxSize).has_value(), c.readable);
    EXPECT_EQ(readWholeFile<std::vector<std::uint8_t>>(c.path, c.maxSize).has_value(), c.readable);
  }
  // Writing fails both when the folder is missing and when the path is itself a folder.
  EXPECT_FALSE(writeWholeFile(folder / "missing" / "file", std::vector<std::uint8_t>{1}));
  EXPECT_FALSE(writeWholeFile(folder.path(), std::vector<std::uint8_t>{1}));
}

TEST(WholeFile, SystemFilesOfUnknownSizeAreReadToTheEnd) {
  // Files under /proc report a size of zero, so the reader must read until end of file rather than
  // stop at the reported size.
  const std::optional<std::string> status = readWholeFile("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

}  // namespace
}  // namespace zentralog
