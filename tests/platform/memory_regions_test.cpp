// Parsing of mapping lines and the live region table.
#include "platform/memory_regions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Valid lines give the hex start and end and the r, w and x flags of the permission field. The
// invalid cases are an empty line, a line with no dash range, a line whose end is below its start,
// a start that is not hex, and a permission field that is cut short.
TEST(MemoryRegions, ParsesLines) {
  struct Case {
    const char* line;
    bool valid;
    std::uintptr_t start, end;
    bool read, write, execute;
  };
  const Case cases[] = {
      {"00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/dbus-daemon", true, 0x400000,
       0x452000, true, false, true},
      {"7ffd1c5e5000-7ffd1c606000 rw-p 00000000 00:00 0                          [stack]", true,
       0x7ffd1c5e5000, 0x7ffd1c606000, true, true, false},
      {"7f0000000000-7f0000001000 ---p 00000000 00:00 0", true, 0x7f0000000000, 0x7f0000001000,
       false, false, false},
      {"", false, 0, 0, false, false, false},
      {"00400000 r-xp", false, 0, 0, false, false, false},
      {"00452000-00400000 r-xp 00000000 08:02 1", false, 0, 0, false, false, false},
      {"zz-00400000 r-xp 00000000 08:02 1", false, 0, 0, false, false, false},
      {"00400000-00452000 r", false, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<platform::MemoryRegion> region = platform::parseMemoryRegionLine(c.line);
    ASSERT_EQ(region.has_value(), c.valid);
    if (!c.valid) {
      continue;
    }
    EXPECT_EQ(region->start, c.start);
    EXPECT_EQ(region->end, c.end);
    EXPECT_EQ(region->readable, c.read);
    EXPECT_EQ(region->writable, c.write);
    EXPECT_EQ(region->executable, c.execute);
  }
}

// The line "garbage" and the cut-off last line are skipped, leaving two regions. regions[1] is the
// 3000-4000 line, read as hex 0x3000, whose "rwxp" makes it executable.
TEST(MemoryRegions, SkipsMalformedLinesOfAList) {
  const std::string text =
      "1000-2000 r--p 0 0:0 0\ngarbage\n3000-4000 rwxp 0 0:0 0 /x\n5000-6000 r";
  const std::vector<platform::MemoryRegion> regions = platform::parseMemoryRegions(text);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[1].start, 0x3000u);
  EXPECT_TRUE(regions[1].executable);
}

// The variable is non-const, so it lives in this program's writable data, not in read-only or code
// pages.
int globalValue = 7;

TEST(MemoryRegions, FindsOwnCodeAndData) {
  // findMemoryRegion's own address lies in this program's code, so its region must be executable
  // and contain it.
  const auto code = reinterpret_cast<std::uintptr_t>(&platform::findMemoryRegion);
  const std::optional<platform::MemoryRegion> codeRegion = platform::findMemoryRegion(code);
  ASSERT_TRUE(codeRegion.has_value());
  EXPECT_TRUE(codeRegion->executable);
  EXPECT_TRUE(codeRegion->contains(code));
  const std::optional<platform::MemoryRegion> dataRegion =
      platform::findMemoryRegion(reinterpret_cast<std::uintptr_t>(&globalValue));
  ASSERT_TRUE(dataRegion.has_value());
  EXPECT_TRUE(dataRegion->writable);
  // Address 0x1000 is expected to lie in no mapped region.
  EXPECT_FALSE(platform::findMemoryRegion(0x1000).has_value());
}

}  // namespace
