// The parts of a report read from the live process: local times, the modules, the registered
// threads and the memory around a fault.
#include "reporter/pipeline/live_report_facts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/report/captured_report.h"
#include "reporter/report/report_formatters.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;

TEST(LiveReportFacts, LocalTimeWithAHalfHourZone) {
  // The old TZ is restored at the end because setenv changes it for the whole test process.
  const char* saved = std::getenv("TZ");
  // The value is copied because setenv may overwrite the string getenv returned.
  const std::string previous = saved != nullptr ? saved : "";
  // In a POSIX TZ string the offset sign is inverted, so -5:30 means 5 hours 30 minutes east of
  // UTC.
  setenv("TZ", "IST-5:30", 1);
  // tzset makes the C library's local-time functions see the new TZ.
  tzset();
  // 2026-12-08 05:50:27 UTC is 11:20:27 at +5:30, written with the offset rounded to +6.
  const auto time = std::chrono::system_clock::from_time_t(1796709027);
  const DateTimeParts local = localDateTime(time);
  // 5.5 hours × 3600 = 19800 seconds.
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
  // The module list is filled before reportModulesOf reads it.
  processModules().EnumerateModules();
  const std::vector<ReportModule> modules = reportModulesOf(processModules());
  ASSERT_FALSE(modules.empty());
  EXPECT_TRUE(std::ranges::is_sorted(modules, {}, &ReportModule::handle));
  // /proc/self/exe resolves to the running test binary, which is looked up by fileName.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const auto own = std::ranges::find(modules, program, &ReportModule::fileName);
  ASSERT_NE(own, modules.end());
  EXPECT_TRUE(own->modified);
  EXPECT_GT(own->size, 0U);

  // The current thread is registered so that the registry report includes it.
  TZentraThreadEntry entry;
  entry.threadId = gettid();
  threadRegistry().add(entry);
  const std::vector<ReportThread> threads = reportThreadsOfRegistry();
  const auto main =
      std::ranges::find(threads, static_cast<std::uint32_t>(gettid()), &ReportThread::threadId);
  ASSERT_NE(main, threads.end());
  EXPECT_TRUE(main->isMain);
  ASSERT_TRUE(main->priority);

  // The descending pattern 255…0 makes a shifted or partial copy fail the comparison.
  std::uint8_t bytes[256];
  std::uint64_t stack[16];
  for (int i = 0; i < 256; ++i) {
    bytes[i] = static_cast<std::uint8_t>(255 - i);
  }
  for (int i = 0; i < 16; ++i) {
    // Element i is i × 0x1111111111111111, so on little-endian x86-64 byte 8 of the stack area is
    // the low byte of element 1, which is 0x11.
    stack[i] = 0x1111111111111111ULL * static_cast<std::uint64_t>(i);
  }
  // The first argument is read as the stack address and the second as the address whose 256
  // surrounding bytes go into memory.
  const auto dump = readMemoryDump(reinterpret_cast<std::uintptr_t>(stack),
                                   reinterpret_cast<std::uintptr_t>(bytes));
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->memory, std::vector<std::uint8_t>(bytes, bytes + 256));
  EXPECT_EQ(dump->stack[8], 0x11);
  // An address as low as 16 (or 8) in either position makes the whole dump absent.
  EXPECT_FALSE(readMemoryDump(reinterpret_cast<std::uintptr_t>(stack), 16));
  EXPECT_FALSE(readMemoryDump(8, reinterpret_cast<std::uintptr_t>(bytes)));
}

}  // namespace
}  // namespace zentralog
