// The handling pipeline seen from outside: the probe program runs a scenario in a child
// process, and its standard output, exit status and log file show what the reporter did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "reporter/capture/exception_object.h"
#include "reporter/log/log_file.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct ProbeRun {
  std::string output;
  int status = 0;  // as waitpid gives it
};

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zl_pipeline_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the probe with `arguments` in the test's folder, its log there too, no display.
  ProbeRun runProbe(const std::vector<std::string>& arguments) const {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipe[1], STDOUT_FILENO);
      close(pipe[0]);
      close(pipe[1]);
      setenv("ZL_PROBE_LOG_DIR", folder_.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (chdir(folder_.c_str()) != 0) {
        _exit(126);
      }
      std::vector<char*> argv{const_cast<char*>(PIPELINE_PROBE)};
      for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      execv(PIPELINE_PROBE, argv.data());
      _exit(127);
    }
    close(pipe[1]);
    ProbeRun run;
    char buffer[65536];
    for (ssize_t got; (got = read(pipe[0], buffer, sizeof(buffer))) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe[0]);
    waitpid(child, &run.status, 0);
    return run;
  }

  fs::path logPath() const { return folder_ / "pipeline_probe.elf"; }

  // The probe's log, expected to hold one entry containing `text`.
  const zentralog::TLogFile& singleEntryLog(std::string_view text) {
    EXPECT_TRUE(log_.openExactly(logPath().string(), true)) << log_.lastError();
    EXPECT_EQ(log_.count(), 1U);
    EXPECT_THAT(log_.count() == 0 ? std::string() : log_.entry(0), HasSubstr(std::string(text)));
    return log_;
  }

  fs::path folder_;
  zentralog::TLogFile log_;
};

// Every report has exactly one identity item.
constexpr std::string_view kReportStart = "  2.7 ID";

TEST_F(PipelineTest, CaughtByTheProgramIsNotReported) {
  const ProbeRun run = runProbe({"caught"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(run.output, "caught caught by the program\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, UncaughtIsReportedAtTheRaiseAndLoggedOnceWithItsCount) {
  const ProbeRun first = runProbe({"uncaught"});
  EXPECT_TRUE(WIFSIGNALED(first.status)) << first.output;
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

  const ProbeRun second = runProbe({"uncaught"});
  EXPECT_EQ(occurrences(second.output, kReportStart), 1U);
  const zentralog::TLogFile& log = singleEntryLog("nobody catches this");
  EXPECT_EQ(log.GetField("2.8", 0), "2");
}

TEST_F(PipelineTest, AbortDescendantsAreNeverReported) {
  const ProbeRun run = runProbe({"abort"});
  EXPECT_TRUE(WIFSIGNALED(run.status));
  EXPECT_THAT(run.output, Not(HasSubstr(std::string(kReportStart))));
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, ExceptionEscapingAThreadIsReportedOnceThenTerminates) {
  const ProbeRun run = runProbe({"thread"});
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT);
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("escaped a thread"));
}

TEST_F(PipelineTest, FaultInTheCentralHandlerPathIsReportedAndTheProgramGoesOn) {
  const ProbeRun run = runProbe({"fault"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
  EXPECT_EQ(occurrences(run.output, kReportStart), 3U);
  EXPECT_THAT(run.output, HasSubstr("EAccessViolation"));
  // The listing marks the faulting instruction.
  EXPECT_THAT(run.output, HasSubstr("; <-- EXCEPTION"));
  EXPECT_THAT(run.output, HasSubstr("went on 3\n"));
  // The reporter dealt with it: the framework's own handling did not run.
  EXPECT_THAT(run.output, Not(HasSubstr("framework handled")));
}

TEST_F(PipelineTest, ThousandFaultsInARowAreEachHandled) {
  const ProbeRun run = runProbe({"fault-many"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_THAT(run.output, HasSubstr("went on 1000\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("framework handled")));
}

TEST_F(PipelineTest, MessageDisplayReportsInsteadOfShowing) {
  const ProbeRun run = runProbe({"show"});
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("shown by the framework"));
  EXPECT_THAT(run.output, Not(HasSubstr("framework showed")));
}

TEST_F(PipelineTest, StacksOfOtherThreadsAppearWithTheirIds) {
  const ProbeRun run = runProbe({"running-threads"});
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

TEST_F(PipelineTest, SameClassFromTheSameLinesHasTheSameIdentity) {
  const ProbeRun run = runProbe({"identity"});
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
  const ProbeRun run = runProbe({"custom-data"});
  EXPECT_EQ(occurrences(run.output, kReportStart), 1U) << run.output;
  EXPECT_THAT(run.output, HasSubstr("8.1 Batch: 42"));
  EXPECT_THAT(run.output, HasSubstr(": with custom data in pipeline_probe\r\n"));
  singleEntryLog(": with custom data in pipeline_probe");
}

TEST_F(PipelineTest, NotificationClearingTheFlagHandsTheExceptionBack) {
  const ProbeRun run = runProbe({"hand-back"});
  EXPECT_THAT(run.output, HasSubstr("framework handled -"));
  EXPECT_THAT(run.output, Not(HasSubstr(std::string(kReportStart))));
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, FilterWithoutHandlerMakesTheExceptionDisappear) {
  const ProbeRun run = runProbe({"filter-none"});
  EXPECT_EQ(run.output, "after filter\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

// The filter names no dialog: nothing on standard output, but the report is logged before
// the program ends.
TEST_F(PipelineTest, FilterActionTerminatesAfterTheReport) {
  const ProbeRun run = runProbe({"filter-terminate"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
  EXPECT_EQ(run.output, "");
  singleEntryLog("then terminate");
}

TEST_F(PipelineTest, FirstActiveMatchingFilterDecides) {
  const ProbeRun run = runProbe({"filter-application"});
  EXPECT_EQ(run.output, "framework handled -\n");
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(PipelineTest, SecondExceptionOnTheReportingThreadIsSwallowedAnotherThreadWaits) {
  const ProbeRun run = runProbe({"nested"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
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
  const ProbeRun run = runProbe({"threads"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_THAT(run.output, HasSubstr("notified 200 overlaps 0 elsewhere 0\n"));
  EXPECT_EQ(occurrences(run.output, "framework handled -"), 200U);
}

TEST_F(PipelineTest, BurstOfThreeErrorsRestartsWithTheSameArguments) {
  const fs::path marker = folder_ / "restarted";
  const ProbeRun run = runProbe({"restart", marker.string(), "second argument"});
  // Without the restart no marker would ever come: the wait below must not start then.
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.output;
  ASSERT_THAT(run.output, HasSubstr("error 2\n"));
  ASSERT_THAT(run.output, Not(HasSubstr("error 3")));
  // The restarted program runs in a session of its own; wait for its marker.
  while (!fs::exists(marker)) {
    usleep(10000);
  }
  std::string argument;
  std::string folder;
  while (folder.empty()) {
    std::ifstream in(marker);
    std::getline(in, argument);
    std::getline(in, folder);
    usleep(10000);
  }
  EXPECT_EQ(argument, "second argument");
  EXPECT_EQ(fs::path(folder), folder_);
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
  struct Case {
    zentralog::ExceptionObject object;
    std::string className;
    std::string message;
    bool manageable;
  };
  const Case cases[] = {
      {{const_cast<std::runtime_error*>(&plain), &typeid(plain)},
       "runtime_error",
       "plain message",
       true},
      {{const_cast<EMixedFailure*>(&mixed), &typeid(mixed)},
       "EMixedFailure",
       "mixed message",
       true},
      {{const_cast<EQuietAbort*>(&quiet), &typeid(quiet)}, "EQuietAbort", "std::exception", false},
      {{const_cast<int*>(&number), &typeid(number)}, "int", "", true},
      {{nullptr, nullptr}, "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.object.className(), c.className);
    EXPECT_EQ(c.object.message(), c.message) << c.className;
    EXPECT_EQ(c.object.isManageable(), c.manageable) << c.className;
  }
  EXPECT_TRUE(cases[1].object.descendsFrom("runtime_error"));
  EXPECT_TRUE(cases[2].object.descendsFrom("EAbort"));
}

}  // namespace
