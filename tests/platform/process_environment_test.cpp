// Environment variables set while other threads read the environment.
#include "platform/process_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace
