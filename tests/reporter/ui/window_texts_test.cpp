// The active window and the focused control in the reports of a Qt Widgets program: the
// probe runs offscreen in a child process and its log shows what the reporter read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "reporter/log/log_file.h"

namespace {

namespace fs = std::filesystem;

struct FocusCase {
  const char* thread;  // where the probe raises, see the probe
  const char* formClass;
  const char* formText;
  const char* controlClass;
  const char* controlText;
};

// Names the case in test listings by its thread.
void PrintTo(const FocusCase& focusCase, std::ostream* out) {
  *out << focusCase.thread;
}

class WindowTextsTest : public ::testing::TestWithParam<FocusCase> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zl_window_texts_" + std::to_string(getpid()) + "_" + GetParam().thread);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the probe offscreen with its log in the test's folder; waitpid's status.
  int runProbe() const {
    const pid_t child = fork();
    if (child == 0) {
      setenv("ZL_PROBE_LOG_DIR", folder_.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      // A display name marks the program as a window program; offscreen never opens it.
      setenv("DISPLAY", ":0", 1);
      if (chdir(folder_.c_str()) != 0) {
        _exit(126);
      }
      execl(WINDOW_TEXTS_PROBE, WINDOW_TEXTS_PROBE, GetParam().thread, nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  fs::path folder_;
};

TEST_P(WindowTextsTest, ReportShowsTheActiveWindowAndTheFocusedControl) {
  const FocusCase& expected = GetParam();
  const int status = runProbe();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;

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
                                                     "QLineEdit", "*******"},
                                           FocusCase{"worker", "TLoginWindow", "Entrada no sistema",
                                                     "QLineEdit", "*******"},
                                           FocusCase{"blocked", "", "", "", ""}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) {
                           return std::string(info.param.thread);
                         });

}  // namespace
