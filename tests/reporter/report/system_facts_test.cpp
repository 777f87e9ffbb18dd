// The computer's facts and the processes, read on this machine and compared with what the
// system says through other calls.
#include "reporter/report/system_facts.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "reporter/report/zentra_processes_list.h"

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

}  // namespace
}  // namespace zentralog
