// Attached names: the file name part with the computer and date stamps before the extension.
#include "reporter/attach/attachment_name.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

// The stamp is placed before the last dot of the file name part only. So "archive.tar.gz" keeps
// ".tar" in the stem, and "dir.d/noext" gets no extension because the dot sits in a folder name.
TEST(AttachmentName, StampsGoBeforeTheExtension) {
  // tm_year counts from 1900 and tm_mon from 0, so these fields mean 2026-01-05 07:08:09 and give
  // the 14-digit stamp 20260105070809.
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 7;
  time.tm_min = 8;
  time.tm_sec = 9;
  struct Case {
    const char* path;
    bool computer;
    bool date;
    const char* expected;
  } cases[] = {
      {"/var/log/Program.elf", false, false, "Program.elf"},
      {"/var/log/Program.elf", true, false, "Program__LAB-PC.elf"},
      {"/var/log/Program.elf", false, true, "Program__20260105070809.elf"},
      {"/var/log/Program.elf", true, true, "Program__LAB-PC__20260105070809.elf"},
      {"/tmp/BugReport.zip", true, true, "BugReport__LAB-PC__20260105070809.zip"},
      {"/tmp/README", true, false, "README__LAB-PC"},
      {"/tmp/archive.tar.gz", false, true, "archive.tar__20260105070809.gz"},
      {"/tmp/dir.d/noext", true, false, "noext__LAB-PC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.computer ? " computer" : "") + (c.date ? " date" : ""));
    // Only the two flags change from case to case. The computer name and the time are the same for
    // every case, so each expected name differs only in which stamps appear.
    const TAttachmentStamps stamps{c.computer, c.date, "LAB-PC", time};
    EXPECT_EQ(AttachmentName(c.path, stamps), c.expected);
  }
}

}  // namespace
}  // namespace zentralog
