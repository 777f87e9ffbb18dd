// The handling pipeline seen from outside: the probe program runs a scenario in a child
// process, and its standard output, exit status and log file show what the reporter did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reporter/capture/exception_object.h"
#include "reporter/log/log_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using zltest::ChildRun;

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class PipelineTest : public ::testing::Test {
 public:
  // Runs the probe with `arguments` in the test's folder, its log there too, no display,
  // and `environment` set; with `mergeErrorOutput`, what it writes to standard error is in
  // the output as well.
  ChildRun runProbe(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment = {},
                    bool mergeErrorOutput = false) const {
    std::vector<std::string> command{PIPELINE_PROBE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, std::string>> variables{
        {"ZL_PROBE_LOG_DIR", folder_.path().string()}};
    variables.insert(variables.end(), environment.begin(), environment.end());
    return zltest::runChild({.arguments = command,
                             .folder = folder_.path().string(),
                             .setEnvironment = variables,
                             .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"},
                             .mergeErrorOutput = mergeErrorOutput});
  }

  fs::path logPath() const { return folder_ / "pipeline_probe.elf"; }

 protected:
  // The probe's log, expected to hold one entry containing `text`.
  const zentralog::TLogFile& singleEntryLog(std::string_view text) {
    EXPECT_TRUE(log_.openExactly(logPath().string(), true)) << log_.lastError();
    EXPECT_EQ(log_.count(), 1U);
    EXPECT_THAT(log_.count() == 0 ? std::string() : log_.entry(0), HasSubstr(std::string(text)));
    return log_;
  }

  zltest::ScopedTempFolder folder_{"zl_pipeline"};
  zentralog::TLogFile log_;
};

// Every report has exactly one identity item.
constexpr std::string_view kReportStart = "  2.7 ID";

TEST_F(PipelineTest, CaughtByTheProgramIsNotReported) {
  const ChildRun run = runProbe({"caught"});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(run.output, "caught caught by the program\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, UncaughtIsReportedAtTheRaiseAndLoggedOnceWithItsCount) {
  // The program ends with exit code 1 after the report, without the runtime's own words.
  const ChildRun first = runProbe({"uncaught"}, {}, /*mergeErrorOutput=*/true);
  EXPECT_TRUE(zltest::exitedWith(first, 1));
  EXPECT_THAT(first.output, Not(HasSubstr("terminate called")));
  EXPECT_EQ(occurrences(first.output, kReportStart), 1U) << first.output;
  EXPECT_THAT(first.output, HasSubstr("nobody catches this"));
  EXPECT_THAT(first.output, HasSubstr("EProbeFailure"));
  // The raise's own stack: the raising function is a row of the call stack.
  EXPECT_THAT(first.output, HasSubstr("raiseProbeFailure"));
  // The exception address is the raising call itself, which the listing marks.
  const std::size_t marker = first.output.find("; <-- EXCEPTION");
  ASSERT_NE(marker, std::string::npos);
  const std::size_t lineStart = first.output.rfind('\n', marker) + 1;
  EXPECT_THAT(first.output.substr(lineStart, marker - lineStart), HasSubstr("call"));

  const ChildRun second = runProbe({"uncaught"});
  EXPECT_EQ(occurrences(second.output, kReportStart), 1U);
  const zentralog::TLogFile& log = singleEntryLog("nobody catches this");
  EXPECT_EQ(log.GetField("2.8", 0), "2");
}

// Ten copies of the program report into one log at once, each as `arguments(i)` says.
void runTenAtOnce(const PipelineTest& test,
                  const std::function<std::vector<std::string>(int)>& arguments) {
  std::vector<ChildRun> runs(10);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    threads.emplace_back([&, i] { runs[i] = test.runProbe(arguments(static_cast<int>(i))); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const ChildRun& run : runs) {
    EXPECT_TRUE(zltest::exitedWith(run, 0));
  }
}

TEST_F(PipelineTest, ProcessesSharingTheLogLoseNoReport) {
  runTenAtOnce(*this, [](int) { return std::vector<std::string>{"repeat", "20"}; });
  EXPECT_EQ(singleEntryLog("repeated").GetField("2.8", 0), "200");

  fs::remove(logPath());
  runTenAtOnce(*this, [](int i) {
    return std::vector<std::string>{"distinct", std::to_string(i)};
  });
  zentralog::TLogFile log;
  ASSERT_TRUE(log.openExactly(logPath().string(), true)) << log.lastError();
  std::set<std::string> messages;
  for (std::size_t i = 0; i < log.count(); ++i) {
    const std::size_t at = log.entry(i).find("distinct ");
    messages.insert(at == std::string::npos ? "?" : log.entry(i).substr(at, 10));
  }
  EXPECT_EQ(messages.size(), 10U);
  EXPECT_EQ(log.count(), 10U);
}

TEST_F(PipelineTest, AbortDescendantsAreNeverReported) {
  const ChildRun run = runProbe({"abort"});
  EXPECT_TRUE(zltest::exitedWith(run, 1));
  EXPECT_THAT(run.output, Not(HasSubstr(std::string(kReportStart))));
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, ExceptionEscapingAThreadIsReportedOnceAndEndsOnlyThatThread) {
  const ChildRun run = runProbe({"thread"}, {}, /*mergeErrorOutput=*/true);
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("escaped a thread"));
  EXPECT_THAT(run.output, Not(HasSubstr("terminate called")));
  // The report is complete before the join returns.
  EXPECT_THAT(run.output.substr(run.output.find("escaped a thread")), HasSubstr("joined\n"));
}

TEST_F(PipelineTest, FaultInTheCentralHandlerPathIsReportedAndTheProgramGoesOn) {
  const ChildRun run = runProbe({"fault"});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(occurrences(run.output, kReportStart), 3U);
  EXPECT_THAT(run.output, HasSubstr("EAccessViolation"));
  // The listing marks the faulting instruction.
  EXPECT_THAT(run.output, HasSubstr("; <-- EXCEPTION"));
  EXPECT_THAT(run.output, HasSubstr("went on 3\n"));
  // The reporter dealt with it: the framework's own handling did not run.
  EXPECT_THAT(run.output, Not(HasSubstr("framework handled")));
}

TEST_F(PipelineTest, ThousandFaultsInARowAreEachHandled) {
  const ChildRun run = runProbe({"fault-many"});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_THAT(run.output, HasSubstr("went on 1000\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("framework handled")));
}

TEST_F(PipelineTest, ObjectThatIsNotAnExceptionGetsTheMessageFallback) {
  const ChildRun run = runProbe({"not-an-exception"});
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr(": int\r\n"));
  EXPECT_THAT(run.output, HasSubstr(": Unknown error message.\r\n"));
}

TEST_F(PipelineTest, MessageDisplayReportsInsteadOfShowing) {
  const ChildRun run = runProbe({"show"});
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("shown by the framework"));
  EXPECT_THAT(run.output, Not(HasSubstr("framework showed")));
}

TEST_F(PipelineTest, StacksOfOtherThreadsAppearWithTheirIds) {
  const ChildRun run = runProbe({"running-threads"});
  std::vector<std::string> workers;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("worker ")) {
      workers.push_back(line.substr(7));
    }
  }
  ASSERT_EQ(workers.size(), 2U) << run.output;
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U);
  for (const std::string& worker : workers) {
    EXPECT_THAT(run.output, HasSubstr("|Running Thread: ID=" + worker + ";"));
  }
}

// One arena shared by all threads and no per-thread cache: the worker holds the allocator's
// lock for most of its loop, so a report composed while it stays stopped would wait forever.
TEST_F(PipelineTest, StoppedThreadsAreResumedBeforeTheReportIsComposed) {
  const ChildRun run =
      runProbe({"suspend-allocating"},
               {{"GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=0"}});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_EQ(occurrences(run.output, kReportStart), 20U);
  EXPECT_THAT(run.output, HasSubstr("reports done\n"));
}

TEST_F(PipelineTest, SameClassFromTheSameLinesHasTheSameIdentity) {
  const ChildRun run = runProbe({"identity"});
  std::vector<std::string> identities;
  for (std::size_t at = run.output.find("identity "); at != std::string::npos;
       at = run.output.find("identity ", at + 1)) {
    identities.push_back(run.output.substr(at + 9, run.output.find('\n', at) - at - 9));
  }
  ASSERT_EQ(identities.size(), 2U) << run.output;
  EXPECT_EQ(identities[0].size(), 4U);
  EXPECT_EQ(identities[0], identities[1]);
}

TEST_F(PipelineTest, CustomDataAndEnvironmentReachTheReportAndTheLog) {
  const ChildRun run = runProbe({"custom-data"});
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("8.1 Batch: 42"));
  EXPECT_THAT(run.output, HasSubstr(": with custom data in pipeline_probe\r\n"));
  singleEntryLog(": with custom data in pipeline_probe");
}

TEST_F(PipelineTest, NotificationClearingTheFlagHandsTheExceptionBack) {
  const ChildRun run = runProbe({"hand-back"});
  EXPECT_THAT(run.output, HasSubstr("framework handled -"));
  EXPECT_THAT(run.output, Not(HasSubstr(std::string(kReportStart))));
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, FilterWithoutHandlerMakesTheExceptionDisappear) {
  const ChildRun run = runProbe({"filter-none"});
  EXPECT_EQ(run.output, "after filter\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

// The filter names no dialog: nothing on standard output, but the report is logged before
// the program ends.
TEST_F(PipelineTest, FilterActionTerminatesAfterTheReport) {
  const ChildRun run = runProbe({"filter-terminate"});
  EXPECT_TRUE(zltest::exitedWith(run, 1));
  EXPECT_EQ(run.output, "");
  singleEntryLog("then terminate");
}

TEST_F(PipelineTest, FirstActiveMatchingFilterDecides) {
  const ChildRun run = runProbe({"filter-application"});
  EXPECT_EQ(run.output, "framework handled -\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, SecondExceptionOnTheReportingThreadIsSwallowedAnotherThreadWaits) {
  const ChildRun run = runProbe({"nested"});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_THAT(run.output, HasSubstr("nested answer 0\n"));
  EXPECT_EQ(occurrences(run.output, kReportStart), 2U);
  EXPECT_THAT(run.output, Not(HasSubstr("Message       : nested")));
  const std::size_t firstDone = run.output.find("first done");
  const std::size_t secondReport = run.output.find("from another thread");
  ASSERT_NE(firstDone, std::string::npos);
  ASSERT_NE(secondReport, std::string::npos);
  EXPECT_LT(run.output.find("first of two"), secondReport);
  EXPECT_THAT(run.output, HasSubstr("other done\n"));
}

TEST_F(PipelineTest, EightThreadsAreHandledOneAtATimeAndNoneIsLost) {
  const ChildRun run = runProbe({"threads"});
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  EXPECT_THAT(run.output, HasSubstr("notified 200 overlaps 0 elsewhere 0\n"));
  EXPECT_EQ(occurrences(run.output, "framework handled -"), 200U);
}

// Makes this process the reaper of its orphaned descendants while alive.
class ScopedChildSubreaper final {
 public:
  ScopedChildSubreaper() : set_(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
  ~ScopedChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  ScopedChildSubreaper(const ScopedChildSubreaper&) = delete;
  ScopedChildSubreaper& operator=(const ScopedChildSubreaper&) = delete;
  bool isSet() const { return set_; }

 private:
  bool set_;
};

TEST_F(PipelineTest, BurstOfThreeErrorsRestartsWithTheSameArguments) {
  // The restarted program is a grandchild in a session of its own; as the reaper of
  // orphans this process can wait for it when its parent, the probe, has ended.
  const ScopedChildSubreaper subreaper;
  ASSERT_TRUE(subreaper.isSet());
  const fs::path marker = folder_ / "restarted";
  const ChildRun run = runProbe({"restart", marker.string(), "second argument"});
  ASSERT_TRUE(zltest::exitedWith(run, 1));
  ASSERT_THAT(run.output, HasSubstr("error 2\n"));
  ASSERT_THAT(run.output, Not(HasSubstr("error 3")));
  int status = 0;
  const bool restartedEnded = zltest::waitForAnyChild(std::chrono::seconds(60), &status);
  ASSERT_TRUE(restartedEnded) << "the restarted program did not end within 60 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(marker);
  std::string argument;
  std::string folder;
  std::getline(in, argument);
  std::getline(in, folder);
  EXPECT_EQ(argument, "second argument");
  EXPECT_EQ(fs::path(folder), folder_.path());
}

// What the pipeline reads from a thrown object: its class name, its message and whether a
// class of its chain has a given name, also when std::exception is not its first base.
struct Payload {
  long value = 7;
};
struct EMixedFailure : Payload, std::runtime_error {
  EMixedFailure() : std::runtime_error("mixed message") {}
};
struct EAbort : std::exception {};
struct EQuietAbort : EAbort {};

TEST(ExceptionObject, NamesMessagesAndAncestors) {
  const std::runtime_error plain("plain message");
  const EMixedFailure mixed;
  const EQuietAbort quiet;
  const int number = 5;
  const Payload payload;
  struct Case {
    zentralog::ExceptionObject object;
    std::string className;
    std::string message;
    bool manageable;
    // As the report gives them: with the fallbacks for objects that are not exceptions.
    std::string reportedClassName;
    std::string reportedMessage;
  };
  const Case cases[] = {
      {{const_cast<std::runtime_error*>(&plain), &typeid(plain)},
       "runtime_error",
       "plain message",
       true,
       "runtime_error",
       "plain message"},
      {{const_cast<EMixedFailure*>(&mixed), &typeid(mixed)},
       "EMixedFailure",
       "mixed message",
       true,
       "EMixedFailure",
       "mixed message"},
      {{const_cast<EQuietAbort*>(&quiet), &typeid(quiet)},
       "EQuietAbort",
       "std::exception",
       false,
       "EQuietAbort",
       "std::exception"},
      {{const_cast<int*>(&number), &typeid(number)},
       "int",
       "",
       true,
       "int",
       "Unknown error message."},
      {{const_cast<Payload*>(&payload), &typeid(payload)},
       "Payload",
       "",
       true,
       "Payload",
       "Unknown error message."},
      {{nullptr, nullptr}, "", "", false, "Unknown exception type", "Unknown error message."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reportedClassName);
    EXPECT_EQ(c.object.className(), c.className);
    EXPECT_EQ(c.object.message(), c.message);
    EXPECT_EQ(c.object.isManageable(), c.manageable);
    EXPECT_EQ(c.object.reportedClassName(), c.reportedClassName);
    EXPECT_EQ(c.object.reportedMessage(), c.reportedMessage);
  }
  EXPECT_TRUE(cases[1].object.descendsFrom("runtime_error"));
  EXPECT_TRUE(cases[2].object.descendsFrom("EAbort"));
}

}  // namespace
