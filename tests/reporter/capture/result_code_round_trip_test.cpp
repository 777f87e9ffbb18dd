// An exception swallowed into a result code by a library the program opens: reported once
// at its raise, its text marked, and the exception the caller raises from that text again
// is not reported a second time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

using ::testing::HasSubstr;

class ResultCodeRoundTripTest : public ::testing::Test {
 protected:
  // The probe's standard output for `scenario`; expects it to end normally.
  std::string runProbe(const std::string& scenario) const {
    const zltest::ChildRun run =
        zltest::runChild({.arguments = {RESULT_CODE_PROBE, scenario},
                          .folder = folder_.path().string(),
                          .setEnvironment = {{"ZL_PROBE_LOG_DIR", folder_.path().string()}},
                          .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"}});
    EXPECT_TRUE(zltest::exitedWith(run, 0));
    return run.output;
  }

  zltest::ScopedTempFolder folder_{"zl_result_code"};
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
