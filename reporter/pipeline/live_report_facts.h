// Filling a captured report's parts from the live process: module records, threads, the
// memory around a fault and local times.
#ifndef REPORTER_PIPELINE_LIVE_REPORT_FACTS_H_
#define REPORTER_PIPELINE_LIVE_REPORT_FACTS_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "reporter/report/captured_report.h"

namespace zentralog {

class TZentraModulesList;

// The local date and time of `time` with the time zone's offset then.
DateTimeParts localDateTime(std::chrono::system_clock::time_point time);

// The modules of `modules`, in its order (by handle).
std::vector<ReportModule> reportModulesOf(const TZentraModulesList& modules);

// The registered threads with their priority (the registry's, else the thread's nice value
// read now; absent when the thread is gone) and whether each is the main thread. Locks the
// registry: not for signal handlers.
std::vector<ReportThread> reportThreadsOfRegistry();

// The registered threads as reportThreadsOfRegistry gives them, with only the priorities
// the registry holds. Locks the registry and allocates.
std::vector<ReportThread> registeredReportThreads();

// Reads the nice value of each thread in `threads` whose priority is unknown; it stays
// unknown for a thread that is gone. Neither allocates nor locks, so it may run while other
// threads are stopped.
void readUnknownPriorities(std::span<ReportThread> threads);

// The 16 stack slots from `stackAddress` and the 256 bytes from `exceptionAddress`; nothing
// when either range cannot be read.
std::optional<ReportMemoryDump> readMemoryDump(std::uintptr_t stackAddress,
                                               std::uintptr_t exceptionAddress);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_LIVE_REPORT_FACTS_H_
