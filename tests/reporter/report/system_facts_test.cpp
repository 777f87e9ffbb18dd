// The computer's facts and the processes, read on this machine and compared with what the
// system says through other calls.
#include "reporter/report/system_facts.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "reporter/debuginfo/module_description.h"
#include "reporter/report/zentra_processes_list.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;

TEST(ReadSystemFacts, AgreesWithTheSystem) {
  // With DISPLAY unset no X server is asked, so the display fields checked below stay empty.
  unsetenv("DISPLAY");
  // The disk figures are read for the given program path; a path that does not exist gives none,
  // as the last part shows.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const SystemFacts facts = readSystemFacts(program);
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(facts.osBuild, names.release);
  EXPECT_EQ(facts.osUpdate, names.version);
  char host[256] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so host stays terminated even
  // if the name is cut.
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
  // The privilege list follows capability numbers from 0, whose name is CAP_CHOWN.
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

// The worker thread makes this process have at least two threads while it is listed. The promise
// keeps the worker waiting until the enumeration is done.
TEST(TZentraProcessesList, EnumerateFindsThisProcess) {
  // A second thread that lives until the list is read.
  std::promise<void> listed;
  std::thread worker([done = listed.get_future()]() mutable { done.wait(); });
  TZentraProcessesList list;
  list.EnumerateProcesses();
  // Releasing the worker only after EnumerateProcesses has returned means the thread count was
  // read while both threads were alive. join must come before the list goes out of scope.
  listed.set_value();
  worker.join();
  const auto& processes = list.processes();
  ASSERT_FALSE(processes.empty());
  // The list comes back ordered by process id.
  EXPECT_TRUE(std::ranges::is_sorted(processes, {}, &TZentraProcessInfo::id));
  const auto own =
      std::ranges::find(processes, static_cast<std::uint32_t>(getpid()), &TZentraProcessInfo::id);
  ASSERT_NE(own, processes.end());
  EXPECT_EQ(own->fileName, fs::read_symlink("/proc/self/exe").string());
  EXPECT_GE(own->threads, 2U);
  EXPECT_GT(own->memory, 0U);
  EXPECT_NE(own->priorityClass, 0U);
}

// Processes of one program are described alike, its file read once for them all.
TEST(TZentraProcessesList, ProcessesOfOneProgramShareItsDescription) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child is a fork of this program, so it runs the same executable and must get the same
  // description.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    char byte = 0;
    // Waits to be ended once the parent has listed it.
    if (write(ready[1], &byte, 1) == 1) {
      pause();
    }
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  // Blocking on the byte ensures the child exists before the processes are enumerated.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  TZentraProcessesList list;
  list.EnumerateProcesses();
  // waitpid reaps the killed child, so no zombie is left behind after the check.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  const auto& processes = list.processes();
  const auto own =
      std::ranges::find(processes, static_cast<std::uint32_t>(getpid()), &TZentraProcessInfo::id);
  const auto forked =
      std::ranges::find(processes, static_cast<std::uint32_t>(child), &TZentraProcessInfo::id);
  ASSERT_NE(own, processes.end());
  ASSERT_NE(forked, processes.end());
  const std::optional<ModuleDescription> described = moduleDescriptionOfFile(own->fileName);
  for (const auto& process : {*own, *forked}) {
    SCOPED_TRACE(process.id);
    EXPECT_EQ(process.fileName, own->fileName);
    // When the file yields no description, both processes must have an empty description and the
    // same version as each other.
    EXPECT_EQ(process.description, described ? described->description : "");
    EXPECT_EQ(process.version, described ? described->version : own->version);
  }
}

}  // namespace
}  // namespace zentralog
