// Environment variables set while other threads read the environment.
#include "platform/process_environment.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kNames[] = {"ZL_TEST_FIRST", "ZL_TEST_SECOND", "ZL_TEST_THIRD"};

// Once the names are reserved, setting them never moves the environment array, which a
// reader in another thread may be walking: a reader sees each value whole, old or new.
TEST(ProcessEnvironment, ReservedNamesAreSetWithoutMovingTheEnvironment) {
  ASSERT_EQ(setenv("ZL_TEST_SECOND", "kept", 1), 0);
  ASSERT_TRUE(platform::reserveEnvironmentVariables(kNames));
  EXPECT_STREQ(std::getenv("ZL_TEST_FIRST"), "");
  EXPECT_STREQ(std::getenv("ZL_TEST_SECOND"), "kept");

  char** const array = environ;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const char* value = std::getenv("ZL_TEST_THIRD");
      const std::size_t length = value != nullptr ? std::strlen(value) : 0;
      if (length != 0 && (length % 1000 != 0 || value[length - 1] != 'x')) {
        ++torn;
      }
    }
  });
  for (int i = 1; i <= 200; ++i) {
    ASSERT_TRUE(platform::setEnvironmentVariable("ZL_TEST_THIRD", std::string(i * 1000, 'x')));
    ASSERT_TRUE(platform::setEnvironmentVariable("ZL_TEST_FIRST", std::to_string(i)));
  }
  done.store(true);
  reader.join();
  EXPECT_EQ(environ, array);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_STREQ(std::getenv("ZL_TEST_FIRST"), "200");
  EXPECT_EQ(std::strlen(std::getenv("ZL_TEST_THIRD")), 200000U);
}

// Runs `script` with /bin/sh in the environment `environment`: the exit code, or the error
// of a start that failed, negated.
int runShell(const std::string& script, char** environment) {
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environment);
  if (error != 0) {
    return -error;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// An entry longer than a new program may take (a long report text in a variable) is left
// out of a child's environment, so that the child still starts; the one just short of the
// limit and the others are passed on.
TEST(ProcessEnvironment, ChildEnvironmentLeavesOutEntriesNoProgramCanTake) {
  const std::size_t limit = 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::string name = "ZL_TEST_EDGE";
  ASSERT_TRUE(platform::setEnvironmentVariable("ZL_TEST_SHORT", "kept"));
  const struct {
    std::size_t entryLength;  // of "NAME=value", without its NUL
    bool passedOn;
  } cases[] = {{limit - 1, true}, {limit, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.entryLength);
    const std::size_t valueLength = test.entryLength - name.size() - 1;
    ASSERT_TRUE(platform::setEnvironmentVariable(name.c_str(), std::string(valueLength, 'r')));
    const std::string expected = test.passedOn ? std::to_string(valueLength) : "0";
    const std::string script =
        "test \"$ZL_TEST_SHORT\" = kept && test \"${#" + name + "}\" = " + expected;
    EXPECT_EQ(runShell(script, platform::childEnvironment().data()), 0);
    if (!test.passedOn) {
      EXPECT_EQ(runShell(script, environ), -E2BIG);
    }
  }
}

}  // namespace
