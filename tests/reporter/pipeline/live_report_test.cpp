// A report composed from this process's live state: ten threads that each locate their own
// return addresses, the real modules, processes, computer and memory, then written to the
// log twice as the pipeline does (the second time as a counted duplicate).
#include <execinfo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ucontext.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "reporter/capture/external_exceptions.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/log/current_log.h"
#include "reporter/pipeline/live_report_capture.h"
#include "reporter/pipeline/live_report_facts.h"
#include "reporter/report/bug_report.h"
#include "reporter/report/system_facts.h"
#include "reporter/report/zentra_processes_list.h"
#include "reporter/support/format_hex.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The block-title count in the composed report is checked against this value, so one block is
// expected per capturing thread.
constexpr int kThreads = 10;

// The calling thread's return addresses, located; the first is marked as the exception's.
[[gnu::noinline]] std::vector<ReportStackRow> locatedOwnStack(bool exceptionThread) {
  void* addresses[32];
  // backtrace stores at most 32 return addresses. The first is inside this noinline function,
  // which is why its name appears among the report's rows.
  const int count = backtrace(addresses, 32);
  std::vector<ReportStackRow> rows;
  for (int i = 0; i < count; ++i) {
    ReportStackRow row;
    // Only the first frame of the exception thread is flagged as the exception's location.
    LocateAddress(processModules(), reinterpret_cast<std::uintptr_t>(addresses[i]),
                  static_cast<std::uint32_t>(gettid()), row.location, exceptionThread && i == 0,
                  /*runningThread=*/true);
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(LiveReport, TenThreadsComposedAndLogged) {
  // The module list must be filled before LocateAddress and reportModulesOf read it.
  processModules().EnumerateModules();
  std::mutex lock;
  std::vector<std::vector<ReportStackRow>> stacks(kThreads);
  std::vector<ReportThread> threads(kThreads);
  // Each call writes only its own slot, under the lock. The ReportThread fields are the id, a
  // priority of 0, an empty class and the main flag, which produce the "Priority=0; Class=;
  // [Main]" title checked below.
  const auto capture = [&](int index) {
    std::vector<ReportStackRow> rows = locatedOwnStack(index == 0);
    const std::lock_guard<std::mutex> guard(lock);
    stacks[static_cast<std::size_t>(index)] = std::move(rows);
    threads[static_cast<std::size_t>(index)] = {static_cast<std::uint32_t>(gettid()), 0, "",
                                                index == 0};
  };
  // Index 0 runs on the test thread itself, before any worker starts, so the exception thread and
  // the main thread are the same thread.
  capture(0);
  std::vector<std::thread> workers;
  for (int i = 1; i < kThreads; ++i) {
    workers.emplace_back(capture, i);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }

  CapturedReport report;
  const auto now = std::chrono::system_clock::now();
  // The start date lies 5 seconds before the exception date, matching upTime.
  report.startDate = localDateTime(now - std::chrono::seconds(5));
  report.exceptionDate = localDateTime(now);
  report.programFile = fs::read_symlink("/proc/self/exe").string();
  report.upTime = std::chrono::seconds(5);
  report.exceptionType = "EAccessViolation";
  report.exceptionMessage = "Access violation";
  report.errorId = "C0DE";
  report.system = readSystemFacts(report.programFile);
  // The stack is created empty and then filled with each thread's rows in index order, so the
  // exception thread's rows come first.
  report.stack.emplace();
  for (const auto& rows : stacks) {
    report.stack->insert(report.stack->end(), rows.begin(), rows.end());
  }
  report.threads = threads;
  report.modules = reportModulesOf(processModules());
  TZentraProcessesList processes;
  processes.EnumerateProcesses();
  report.processes = processes.processes();
  ucontext_t context;
  // getcontext captures this thread's registers. Only RSP and RIP (x86-64 names) are copied, and
  // RIP also serves as the exception address.
  getcontext(&context);
  platform::SavedContext registers;
  registers.rsp = static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
  registers.rip = static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
  report.context = registers;
  report.exceptionAddress = registers.rip;
  // Both addresses belong to this process's stack and code, so a dump is required.
  report.dump = readMemoryDump(registers.rsp, registers.rip);
  ASSERT_TRUE(report.dump);

  TZentraModuleOptions options("", false);
  // The kShowProcedureRows bit is added to the existing stack flags. The checks for
  // "|locatedOwnStack" and "|TestBody" below expect procedure names in the rows.
  options.SetStackFlags(options.StackFlags() |
                        (1U << static_cast<unsigned>(StackFlag::kShowProcedureRows)));
  BugReportTexts texts;
  ComposeReport(report, options, texts);
  const std::string& text = texts.currentReport;

  // One block title per thread, the first the exception thread, each with located rows.
  std::size_t titles = 0;
  // Searching from at + 1 counts every title, and the pattern also matches inside "*Exception
  // Thread: ID=", so the exception thread's title is counted too.
  for (std::size_t at = text.find("Thread: ID="); at != std::string::npos;
       at = text.find("Thread: ID=", at + 1)) {
    ++titles;
  }
  EXPECT_EQ(titles, static_cast<std::size_t>(kThreads));
  EXPECT_THAT(text, HasSubstr("|*Exception Thread: ID=" + std::to_string(threads[0].threadId) +
                              "; Priority=0; Class=; [Main]"));
  EXPECT_THAT(text, HasSubstr("|locatedOwnStack"));
  EXPECT_THAT(text, HasSubstr("|TestBody"));
  // The program's own file name must appear, for example in the module list.
  EXPECT_THAT(text, HasSubstr(std::string(fileNameOf(report.programFile))));
  // The register line and the dump row both begin with the 16-digit hex stack pointer.
  EXPECT_THAT(text, HasSubstr("RSP: " + formatHex(registers.rsp, 16)));
  EXPECT_THAT(text, HasSubstr(formatHex(registers.rsp, 16) + ": "));
  // The process row starts a line with "|" and the pid. Requiring a space or "|" after the pid
  // keeps, for example, pid 123 from matching a row for 1234.
  const std::string ownProcessRow = "\r\n|" + std::to_string(getpid());
  EXPECT_TRUE(text.find(ownProcessRow + " ") != std::string::npos ||
              text.find(ownProcessRow + "|") != std::string::npos);

  // The log as the pipeline writes it: the second occurrence only raises the count.
  const zltest::ScopedTempFolder root("live_report");
  const std::string path = (root / "live.elf").string();
  for (int run = 0; run < 2; ++run) {
    // The first run finds no earlier entry with id C0DE; the second finds the entry the first run
    // wrote.
    const DuplicateCheckResult duplicate = checkDuplicateInLog(path, report.errorId, true);
    ASSERT_TRUE(duplicate.ok) << duplicate.error;
    EXPECT_EQ(duplicate.duplicate, run == 1);
    LogWriteRequest request;
    request.path = path;
    request.report = text;
    request.duplicate = duplicate.duplicate;
    // The log's error-count limit is taken from the options, as the pipeline does.
    request.limit = options.LogErrorCount();
    const LogWriteResult written = writeReportToLog(request);
    ASSERT_TRUE(written.ok) << written.error;
  }
  TLogFile log;
  ASSERT_TRUE(log.OpenLog(path, true));
  // Two writes leave one entry whose 2.8 item counts 2 occurrences and whose 2.7 item keeps the
  // error id.
  ASSERT_EQ(log.count(), 1U);
  EXPECT_EQ(log.GetField("2.8", 0), "2");
  EXPECT_EQ(log.GetField("2.7", 0), "C0DE");
}

// The report's message of an access violation names the module of the faulting
// instruction; other exceptions keep their own message.
TEST(LiveReport, AccessViolationMessageNamesTheModule) {
  processModules().EnumerateModules();
  // This function's address lies inside the test binary, so the message should name that module.
  const auto inProgram = reinterpret_cast<std::uintptr_t>(&locatedOwnStack);
  const std::string program(fileNameOf(fs::read_symlink("/proc/self/exe").string()));
  // The last argument decides the wording: false gives "Read of address" and true gives "Write of
  // address".
  zentralog::EAccessViolation inModule(SIGSEGV, SEGV_MAPERR, inProgram, 0x10, false);
  // Address 0x18 lies in no loaded module, so that message leaves out the module part.
  zentralog::EAccessViolation outside(SIGSEGV, SEGV_MAPERR, 0x18, 0x20, true);
  // Exceptions that are not access violations keep their own message.
  std::runtime_error other("kept as thrown");
  struct Case {
    ExceptionObject exception;
    std::string expected;
  };
  const Case cases[] = {
      {{&inModule, &typeid(inModule)},
       "Access violation at address " + formatHex(inProgram, 16) + " in module '" + program +
           "'. Read of address 0000000000000010"},
      {{&outside, &typeid(outside)},
       "Access violation at address 0000000000000018. Write of address 0000000000000020"},
      {{&other, &typeid(other)}, "kept as thrown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TZentraExceptionRecord record;
    record.exception = c.exception;
    record.modules = &processModules();
    LiveReportInputs inputs;
    inputs.record = &record;
    // The module list filled at the start of the test is used as it stands, and no assembler
    // listing is produced.
    inputs.enumerateAgain = false;
    inputs.withAssembler = false;
    EXPECT_EQ(captureLiveReport(inputs).exceptionMessage, c.expected);
  }
}

}  // namespace
}  // namespace zentralog
