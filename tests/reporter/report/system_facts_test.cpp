// The computer's facts, the processes and the live parts of a report, read on this machine
// and compared with what the system says through other calls.
#include "reporter/report/system_facts.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>

#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/pipeline/live_report_facts.h"
#include "reporter/report/zentra_processes_list.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;

TEST(ReadSystemFacts, AgreesWithTheSystem) {
  unsetenv("DISPLAY");
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const SystemFacts facts = readSystemFacts(program);
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(facts.osBuild, names.release);
  EXPECT_EQ(facts.osUpdate, names.version);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(facts.computerName, host);
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(facts.userId, user->pw_name);
  EXPECT_GT(facts.totalMemory, 0U);
  EXPECT_LE(facts.freeMemory, facts.totalMemory);
  ASSERT_TRUE(facts.totalDisk);
  ASSERT_TRUE(facts.freeDisk);
  EXPECT_GT(*facts.totalDisk, 0U);
  EXPECT_LE(*facts.freeDisk, *facts.totalDisk);
  ASSERT_TRUE(facts.systemUpTime);
  EXPECT_GT(facts.systemUpTime->count(), 0);
  EXPECT_FALSE(facts.processor.empty());
  EXPECT_FALSE(facts.privileges.empty());
  EXPECT_EQ(facts.privileges.front().name, "CAP_CHOWN");
  EXPECT_TRUE(facts.adapters);
  EXPECT_TRUE(facts.userCompany.empty());
  EXPECT_FALSE(facts.displayWidth) << "no display, no display mode";
  EXPECT_FALSE(facts.displayDpi);

  // A program file that is not there gives no disk figures and nothing else breaks.
  const SystemFacts missing = readSystemFacts("/no/such/program");
  EXPECT_FALSE(missing.totalDisk);
  EXPECT_EQ(missing.osBuild, facts.osBuild);
}

TEST(TZentraProcessesList, EnumerateFindsThisProcess) {
  // A second thread that lives until the list is read.
  std::promise<void> listed;
  std::thread worker([done = listed.get_future()]() mutable { done.wait(); });
  TZentraProcessesList list;
  list.EnumerateProcesses();
  listed.set_value();
  worker.join();
  const auto& processes = list.processes();
  ASSERT_FALSE(processes.empty());
  EXPECT_TRUE(std::ranges::is_sorted(processes, {}, &TZentraProcessInfo::id));
  const auto own =
      std::ranges::find(processes, static_cast<std::uint32_t>(getpid()), &TZentraProcessInfo::id);
  ASSERT_NE(own, processes.end());
  EXPECT_EQ(own->fileName, fs::read_symlink("/proc/self/exe").string());
  EXPECT_GE(own->threads, 2U);
  EXPECT_GT(own->memory, 0U);
  EXPECT_NE(own->priorityClass, 0U);
}

TEST(LiveReportFacts, LocalTimeWithAHalfHourZone) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("TZ", "IST-5:30", 1);
  tzset();
  // 2026-12-08 05:50:27 UTC is 11:20:27 at +5:30, written with the offset rounded to +6.
  const auto time = std::chrono::system_clock::from_time_t(1796709027);
  const DateTimeParts local = localDateTime(time);
  EXPECT_EQ(local.utcOffsetSeconds, 19800);
  EXPECT_EQ(formatDateTime(local), "Tue, 8 Dec 2026 11:20:27 +0600");
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(LiveReportFacts, ModulesThreadsAndDump) {
  processModules().EnumerateModules();
  const std::vector<ReportModule> modules = reportModulesOf(processModules());
  ASSERT_FALSE(modules.empty());
  EXPECT_TRUE(std::ranges::is_sorted(modules, {}, &ReportModule::handle));
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const auto own = std::ranges::find(modules, program, &ReportModule::fileName);
  ASSERT_NE(own, modules.end());
  EXPECT_TRUE(own->modified);
  EXPECT_GT(own->size, 0U);

  zentralog::TZentraThreadEntry entry;
  entry.threadId = gettid();
  zentralog::threadRegistry().add(entry);
  const std::vector<ReportThread> threads = reportThreadsOfRegistry();
  const auto main =
      std::ranges::find(threads, static_cast<std::uint32_t>(gettid()), &ReportThread::threadId);
  ASSERT_NE(main, threads.end());
  EXPECT_TRUE(main->isMain);
  ASSERT_TRUE(main->priority);

  std::uint8_t bytes[256];
  std::uint64_t stack[16];
  for (int i = 0; i < 256; ++i) {
    bytes[i] = static_cast<std::uint8_t>(255 - i);
  }
  for (int i = 0; i < 16; ++i) {
    stack[i] = 0x1111111111111111ULL * static_cast<std::uint64_t>(i);
  }
  const auto dump = readMemoryDump(reinterpret_cast<std::uintptr_t>(stack),
                                   reinterpret_cast<std::uintptr_t>(bytes));
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->memory, std::vector<std::uint8_t>(bytes, bytes + 256));
  EXPECT_EQ(dump->stack[8], 0x11);
  EXPECT_FALSE(readMemoryDump(reinterpret_cast<std::uintptr_t>(stack), 16));
  EXPECT_FALSE(readMemoryDump(8, reinterpret_cast<std::uintptr_t>(bytes)));
}

}  // namespace
}  // namespace zentralog
