// The command line of zlog itself: its usage, its version and every subcommand's own usage.
#include "zlog_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zlog {
namespace {

struct ZlogRun {
  int code;
  std::string out;
};

// runZlog runs in this process. stdout is flushed before capture so earlier output is not caught,
// and again after so all of the run's output is. stderr is captured only to keep it out of the
// test log.
ZlogRun zlog(std::vector<std::string> words) {
  words.insert(words.begin(), "zlog");
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = runZlog(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  std::string out = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  return {code, std::move(out)};
}

// The top-level usage lists each command on its own line, indented two spaces and followed by a
// space. Each command's own --help starts with its usage line. Both --version and version print
// the version, and no arguments or an unknown flag give exit code 1.
TEST(Zlog, UsageListsEveryCommandAndEachHasItsOwn) {
  const ZlogRun usage = zlog({"--help"});
  EXPECT_EQ(usage.code, 0);
  for (const Command& command : commands()) {
    SCOPED_TRACE(std::string(command.name));
    EXPECT_THAT(usage.out, ::testing::HasSubstr("\n  " + std::string(command.name) + " "));
    const ZlogRun own = zlog({std::string(command.name), "--help"});
    EXPECT_EQ(own.code, 0);
    EXPECT_THAT(own.out, ::testing::StartsWith("usage: zlog " + std::string(command.name)));
  }
  EXPECT_EQ(zlog({"--version"}).out, "zlog 1.0\n");
  EXPECT_EQ(zlog({"version"}).out, "zlog 1.0\n");
  EXPECT_EQ(zlog({}).code, 1);
  EXPECT_EQ(zlog({"--bogus"}).code, 1);
}

}  // namespace
}  // namespace zlog
