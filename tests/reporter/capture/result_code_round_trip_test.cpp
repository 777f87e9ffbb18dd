// An exception swallowed into a result code by a library the program opens: reported once
// at its raise, its text marked, and the exception the caller raises from that text again
// is not reported a second time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ResultCodeRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zl_result_code_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    setenv("ZL_PROBE_LOG_DIR", folder_.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The probe's standard output for `scenario`; expects it to end normally.
  std::string runProbe(const std::string& scenario) const {
    const std::string command =
        "cd '" + folder_.string() + "' && '" RESULT_CODE_PROBE "' " + scenario + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t got; pipe != nullptr && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, got);
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
  }

  fs::path folder_;
};

TEST_F(ResultCodeRoundTripTest, ReportedOnceAtTheRaiseAndSwallowedWhenRaisedAgain) {
  const std::string output = runProbe("fixture");
  EXPECT_THAT(output, HasSubstr("reported raised by a library\n"));
  EXPECT_THAT(output, HasSubstr("code 1 text [SafeCall Exception]: raised by a library\n"));
  EXPECT_THAT(output, HasSubstr("manager 0\n"));
  EXPECT_THAT(output, HasSubstr("reports 1\n"));
}

TEST_F(ResultCodeRoundTripTest, RaisedAgainIsNewWhenHandledOsExceptionsAreCaptured) {
  const std::string output = runProbe("fixture-capture-handled");
  // The text is marked once only.
  EXPECT_THAT(output, HasSubstr("reported [SafeCall Exception]: raised by a library\n"));
  EXPECT_THAT(output, HasSubstr("reports 2\n"));
}

TEST_F(ResultCodeRoundTripTest, DatabaseDriverFailureTextCarriesTheMark) {
  const std::string output = runProbe("driver");
  EXPECT_THAT(output, HasSubstr("code 3 text [SafeCall Exception]: bad connection parameter "
                                "value: SQLDialect=9\n"));
  EXPECT_THAT(output, HasSubstr("manager 0\n"));
  EXPECT_THAT(output, HasSubstr("reports 1\n"));
}

}  // namespace
