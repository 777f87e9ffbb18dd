// Qt threads seen from outside: the Qt probe runs a scenario in a child process, and its
// output, exit status and log show what the reporter made of the threads' bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using zltest::ChildRun;

// The thread ids of the probe's "worker <id> class <name> object <this|other>" lines, each
// with the rest of its line.
std::vector<std::pair<std::string, std::string>> workers(const std::string& output) {
  static const std::regex line(R"(worker (\d+) (class .*)\n)");
  std::vector<std::pair<std::string, std::string>> found;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
       it != std::sregex_iterator(); ++it) {
    found.emplace_back((*it)[1], (*it)[2]);
  }
  return found;
}

// The number after the first `label` in `output`; empty when there is none.
std::string idAfter(const std::string& output, const std::string& label) {
  const std::size_t at = output.find(label);
  if (at == std::string::npos) {
    return {};
  }
  const std::size_t start = at + label.size();
  return output.substr(start, output.find_first_not_of("0123456789", start) - start);
}

class QThreadCaptureTest : public ::testing::Test {
 protected:
  // Runs the probe's `scenario` in the test's folder, its log there too, no display; the
  // output holds its standard output and error together.
  ChildRun runProbe(const std::string& scenario) const {
    return zltest::runChild({.arguments = {QTHREAD_PROBE, scenario},
                             .folder = folder_.path().string(),
                             .setEnvironment = {{"ZL_PROBE_LOG_DIR", folder_.path().string()}},
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"},
                             .mergeErrorOutput = true});
  }

  fs::path logPath() const { return folder_ / "qthread_probe.elf"; }

  zltest::ScopedTempFolder folder_{"zl_qthread"};
};

// Every report has exactly one identity item.
constexpr std::string_view kReportStart = "  2.7 ID";

TEST_F(QThreadCaptureTest, ExceptionEscapingRunIsReportedOnceAndEndsOnlyItsThread) {
  const struct {
    const char* scenario;
    const char* className;
    const char* message;
  } cases[] = {
      {"escape", "TProbeWorker", "escaped run"},
      {"create", "QThreadCreateThread", "escaped a function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    fs::remove(logPath());
    const ChildRun run = runProbe(c.scenario);
    // Qt lets an exception escaping run() reach the terminate handler, which ends the
    // thread alone, without the runtime's message and abort.
    EXPECT_TRUE(zltest::exitedWith(run, 0));
    EXPECT_THAT(run.output, Not(HasSubstr("terminate called")));
    EXPECT_THAT(run.output, HasSubstr("after the thread"));

    const auto threads = workers(run.output);
    ASSERT_EQ(threads.size(), 1U) << run.output;
    EXPECT_EQ(threads[0].second, std::string("class ") + c.className + " object this");
    size_t reports = 0;
    for (size_t at = run.output.find(kReportStart); at != std::string::npos;
         at = run.output.find(kReportStart, at + 1)) {
      ++reports;
    }
    EXPECT_EQ(reports, 1U) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.message));
    // The exception thread's block names the thread and the thread object's class.
    EXPECT_TRUE(std::regex_search(run.output,
                                  std::regex("\\*Exception Thread: ID=" + threads[0].first +
                                             "; Priority=-?\\d+; Class=" + c.className + " *\\|")))
        << run.output;
    EXPECT_TRUE(fs::exists(logPath()));
  }
}

TEST_F(QThreadCaptureTest, ThreadsThatDoNotRaiseLeaveNoReport) {
  const ChildRun run = runProbe("quiet");
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  // Both threads of the class ran their own body and were registered with their object
  // and class, the second as the first, whose start hooked the class.
  const auto threads = workers(run.output);
  ASSERT_EQ(threads.size(), 2U) << run.output;
  EXPECT_NE(threads[0].first, threads[1].first);
  for (const auto& [id, rest] : threads) {
    EXPECT_EQ(rest, "class TProbeWorker object this");
  }
  // The hooked body called on another thread is the program's plain call: what it raises
  // reaches the program's own handler and is not reported.
  EXPECT_THAT(run.output, HasSubstr("caught escaped run on the main thread\n"));
  EXPECT_THAT(run.output, Not(HasSubstr(std::string(kReportStart))));
  EXPECT_FALSE(fs::exists(logPath()));
}

// The main thread and the threads with a thread object are the library threads.
TEST_F(QThreadCaptureTest, QThreadStacksCountAsLibraryThreads) {
  const ChildRun run = runProbe("library-stacks");
  const std::string qthread = idAfter(run.output, "qthread ");
  const std::string plain = idAfter(run.output, "plain ");
  ASSERT_FALSE(qthread.empty()) << run.output;
  ASSERT_FALSE(plain.empty()) << run.output;
  EXPECT_THAT(run.output, HasSubstr(std::string(kReportStart))) << run.output;
  EXPECT_THAT(run.output, HasSubstr("|Running Thread: ID=" + qthread + ";"));
  EXPECT_THAT(run.output, Not(HasSubstr("|Running Thread: ID=" + plain + ";")));
}

}  // namespace
