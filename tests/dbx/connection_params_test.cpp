// The driver's reading of its parameter lines.
#include "dbx/driver/connection_params.h"

#include <gtest/gtest.h>

namespace dbx::driver {
namespace {

// The input mixes CRLF and LF endings and ends with an empty line. Database keeps everything after
// the first '=', so "a=b.fdb" survives whole. Lines with no field in the result, such as
// DriverName, BlobSize or LocaleCode, and empty ServerCharSet or ErrorResourceFile values do not
// make parsing fail.
TEST(ParseConnectionParams, ReadsTheProgramsSettings) {
  std::string error;
  const auto params = parseConnectionParams(
      "DriverName=Interbase\r\nDatabase=127.0.0.1:/srv/a=b.fdb\nRoleName=RoleName\n"
      "User_Name=sysdba\nPassword=plumbfern\nServerCharSet=\nSQLDialect=3\nBlobSize=-1\n"
      "CommitRetain=False\nWaitOnLocks=True\nErrorResourceFile=\nLocaleCode=0000\n"
      "Interbase TransIsolation=ReadCommited\nTrim Char=False\n\n",
      &error);
  ASSERT_TRUE(params.has_value()) << error;
  EXPECT_EQ(params->database, "127.0.0.1:/srv/a=b.fdb");
  EXPECT_EQ(params->userName, "sysdba");
  EXPECT_EQ(params->password, "plumbfern");
  EXPECT_EQ(params->roleName, "RoleName");
  EXPECT_EQ(params->sqlDialect, 3);
  EXPECT_FALSE(params->commitRetain);
  EXPECT_TRUE(params->waitOnLocks);
  EXPECT_FALSE(params->trimChar);
  // The spelling "ReadCommited" is the one the program's settings use, and it maps to
  // kReadCommitted.
  EXPECT_EQ(params->isolation, Isolation::kReadCommitted);
}

TEST(ParseConnectionParams, NamesIgnoreCaseAndLaterLinesWin) {
  std::string error;
  const auto params = parseConnectionParams(
      "sqldialect=1\nWAITONLOCKS=false\ntrim char=TRUE\ncommitretain=True\n"
      "interbase transisolation=RepeatableRead\nUser_Name=a\nUser_Name=b\n",
      &error);
  ASSERT_TRUE(params.has_value()) << error;
  EXPECT_EQ(params->sqlDialect, 1);
  EXPECT_FALSE(params->waitOnLocks);
  EXPECT_TRUE(params->trimChar);
  EXPECT_TRUE(params->commitRetain);
  // RepeatableRead has no value of its own and maps to kSnapshot.
  EXPECT_EQ(params->isolation, Isolation::kSnapshot);
  EXPECT_EQ(params->userName, "b");
}

// Each bad line follows a valid DriverName line, so it is the only cause of failure. These lines
// cover a dialect other than 1 or 3, empty typed values, booleans other than True or False in some
// case, an unknown isolation, and a line without '='. The error text must contain the whole bad
// line.
TEST(ParseConnectionParams, RejectsBadLines) {
  const char* const bad[] = {
      "SQLDialect=2", "SQLDialect=",   "WaitOnLocks=yes",
      "Trim Char=0",  "CommitRetain=", "Interbase TransIsolation=DirtyReads",
      "Database",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::string error;
    EXPECT_FALSE(parseConnectionParams(std::string("DriverName=Interbase\n") + line, &error));
    EXPECT_NE(error.find(line), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dbx::driver
