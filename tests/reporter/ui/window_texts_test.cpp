// The active window and the focused control in the reports of a Qt Widgets program: the
// probe runs offscreen in a child process and its log shows what the reporter read.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "reporter/log/log_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

struct FocusCase {
  const char* thread;  // where the probe raises, see the probe
  const char* formClass;
  const char* formText;
  const char* controlClass;
  const char* controlText;
  int exitCode;  // the main thread's exception ends the program, a thread's only the thread
};

// Names the case in test listings by its thread.
void PrintTo(const FocusCase& focusCase, std::ostream* out) {
  *out << focusCase.thread;
}

class WindowTextsTest : public ::testing::TestWithParam<FocusCase> {
 protected:
  // Runs the probe offscreen with its log in the test's folder.
  zltest::ChildRun runProbe() const {
    return zltest::runChild({.arguments = {WINDOW_TEXTS_PROBE, GetParam().thread},
                             .folder = folder_.path().string(),
                             .setEnvironment = {{"ZL_PROBE_LOG_DIR", folder_.path().string()},
                                                {"QT_QPA_PLATFORM", "offscreen"},
                                                // A display name marks the program as a window
                                                // program; offscreen never opens it.
                                                {"DISPLAY", ":0"}}});
  }

  zltest::ScopedTempFolder folder_{"zl_window_texts"};
};

TEST_P(WindowTextsTest, ReportShowsTheActiveWindowAndTheFocusedControl) {
  const FocusCase& expected = GetParam();
  EXPECT_TRUE(zltest::exitedWith(runProbe(), expected.exitCode));

  zentralog::TLogFile log;
  ASSERT_TRUE(log.openExactly((folder_ / "window_texts_probe.elf").string(), true))
      << log.lastError();
  ASSERT_EQ(log.count(), 1U);
  EXPECT_EQ(log.GetField("4.1", 0), expected.formClass);
  EXPECT_EQ(log.GetField("4.2", 0), expected.formText);
  EXPECT_EQ(log.GetField("4.3", 0), expected.controlClass);
  // The password field shows one "*" per character, whatever its bytes.
  EXPECT_EQ(log.GetField("4.4", 0), expected.controlText);
}

// On the GUI thread the texts are read directly; another thread asks the GUI thread, and
// gets nothing when the GUI thread cannot answer.
INSTANTIATE_TEST_SUITE_P(Threads, WindowTextsTest,
                         ::testing::Values(FocusCase{"gui", "TLoginWindow", "Entrada no sistema",
                                                     "QLineEdit", "*******", 1},
                                           FocusCase{"worker", "TLoginWindow", "Entrada no sistema",
                                                     "QLineEdit", "*******", 0},
                                           FocusCase{"blocked", "", "", "", "", 0}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) {
                           return std::string(info.param.thread);
                         });

}  // namespace
