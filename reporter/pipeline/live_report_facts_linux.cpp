/*
 * Linux implementations of the report facts: local times through localtime_r, module rows from the
 * modules list, thread rows from the registry snapshot with nice values from getpriority, and
 * copies of the memory around a fault through platform::readMemory. Building the thread list
 * (which locks and allocates) is kept apart from reading priorities (which does neither), so a
 * caller can build the list first and fill priorities while other threads are stopped.
 * reportThreadsOfRegistry simply runs the two in that order.
 */
#include "reporter/pipeline/live_report_facts.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/readable_memory.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {

namespace {

// Sixteen eight-byte stack slots: 16 × 8 = 128 bytes.
constexpr std::size_t kStackBytes = 128;
constexpr std::size_t kMemoryBytes = 256;

}  // namespace

DateTimeParts localDateTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the caller's tm, so no shared static is touched. tm_year counts from 1900
  // and tm_mon from 0, hence the +1900 and +1. tm_gmtoff is in seconds east of UTC, for example
  // 3600 at UTC+1.
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
          local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int>(local.tm_gmtoff)};
}

std::vector<ReportModule> reportModulesOf(const TZentraModulesList& modules) {
  std::vector<ReportModule> rows;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const TZentraModuleInfo& module = modules[i];
    ReportModule row{module.handle(),  module.fileName(), module.description(),
                     module.version(), module.size(),     std::nullopt};
    if (module.lastModified()) {
      row.modified = localDateTime(std::chrono::file_clock::to_sys(*module.lastModified()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ReportThread> reportThreadsOfRegistry() {
  std::vector<ReportThread> threads = registeredReportThreads();
  readUnknownPriorities(threads);
  return threads;
}

std::vector<ReportThread> registeredReportThreads() {
  std::vector<ReportThread> threads;
  const pid_t process = getpid();
  for (const TZentraThreadEntry& entry : threadRegistry().snapshot()) {
    ReportThread thread;
    thread.threadId = static_cast<std::uint32_t>(entry.threadId);
    // On Linux the main thread's id equals the process id.
    thread.isMain = entry.threadId == process;
    thread.className = entry.threadClassName;
    // INT32_MIN marks a priority the registry never recorded. It leaves `priority` empty, so
    // readUnknownPriorities reads it.
    if (entry.priority != INT32_MIN) {
      thread.priority = entry.priority;
    }
    threads.push_back(std::move(thread));
  }
  return threads;
}

void readUnknownPriorities(std::span<ReportThread> threads) {
  for (ReportThread& thread : threads) {
    if (thread.priority) {
      continue;
    }
    // getpriority can return -1 as a real nice value. errno is cleared first and checked
    // afterwards to tell that value from a failure, such as a thread that has already exited.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread.threadId));
    if (errno == 0) {
      thread.priority = nice;
    }
  }
}

std::optional<ReportMemoryDump> readMemoryDump(std::uintptr_t stackAddress,
                                               std::uintptr_t exceptionAddress) {
  ReportMemoryDump dump;
  dump.stackAddress = stackAddress;
  dump.memoryAddress = exceptionAddress;
  dump.stack.resize(kStackBytes);
  dump.memory.resize(kMemoryBytes);
  // Both reads must succeed. If either fails, the whole dump is dropped rather than keeping half
  // of it.
  if (!platform::readMemory(reinterpret_cast<const void*>(stackAddress), dump.stack.data(),
                            kStackBytes) ||
      !platform::readMemory(reinterpret_cast<const void*>(exceptionAddress), dump.memory.data(),
                            kMemoryBytes)) {
    return std::nullopt;
  }
  return dump;
}

}  // namespace zentralog
