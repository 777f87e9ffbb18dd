/*
 * Builds one leak report in a process-wide LeakTotals, which must be filled in this order:
 * Internal_ResetLeaks creates the list, Internal_AddLeak appends rows, and Internal_ShowLeaks
 * reports the list and frees it. Without the reset the list is null and additions do nothing. Each
 * group's addresses are located; groups that are not the program's own are dropped; the remaining
 * rows are tagged with the leak and appended, and the totals are summed. The three entry points
 * catch everything and route failures to ReportInternalFailure.
 */
#include "reporter/watch/leak_reporter.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/thread_identity_linux.h"
#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/watch/watch_exceptions.h"
#include "reporter/watch/watch_report.h"

namespace zentralog {

namespace {

struct LeakTotals {
  std::unique_ptr<TZentraStackList> list;
  std::uint64_t totalSize = 0;
  std::uint64_t totalCount = 0;
  // The first stack entry shared by every added group, or 0 once two groups differ.
  std::uintptr_t address = 0;
  bool anyAdded = false;
};

// Never destroyed: the report runs while the process ends.
LeakTotals& totals() {
  static LeakTotals* const state = new LeakTotals;
  return *state;
}

// Rows at any other detail level, such as module rows, are removed after the program check.
bool isKept(TDetailLevel detail) {
  return detail == dlProcedure || detail == dlUnit || detail == dlLine;
}

// "std" matches "std" and "std::vector" but not "stdx", because the next two characters must be
// "::".
bool isInNamespace(const std::string& scope, std::string_view name) {
  return scope.starts_with(name) &&
         (scope.size() == name.size() || scope.compare(name.size(), 2, "::") == 0);
}

bool isStandardLibrary(const std::string& scope) {
  return isInNamespace(scope, "std") || isInNamespace(scope, "__gnu_cxx");
}

// Whether the leak located as `rows` (every address of its stack, in order) is the
// program's: its allocation point must have a line number (allocations inside libraries
// without lines, and the reporter's own, which lookups show as module rows, are not the
// program's leaks), and the first function with a line outside the standard library's
// templates must not be one of the reporter or of its platform layer (their long-lived
// lists and caches).
bool isProgramLeak(const std::vector<std::unique_ptr<TStackRow>>& rows) {
  if (rows.empty() || rows.front()->detail != dlLine) {
    return false;
  }
  for (const std::unique_ptr<TStackRow>& row : rows) {
    if (row->detail == dlLine && !isStandardLibrary(row->className)) {
      return !isInNamespace(row->className, "zentralog") &&
             !isInNamespace(row->className, "platform");
    }
  }
  // Every row with a line lies in the standard library, so the leak is kept.
  return true;
}

void addLeak(std::string_view typeName, std::uint32_t totalSize, std::uint32_t count,
             std::span<const std::uintptr_t, kStackEntries> stack) {
  LeakTotals& state = totals();
  if (!state.list) {
    return;
  }
  const auto threadId = static_cast<std::uint32_t>(platform::currentThreadId());
  std::vector<std::unique_ptr<TStackRow>> rows;
  for (const std::uintptr_t address : stack) {
    if (address == 0) {
      continue;
    }
    auto row = std::make_unique<TStackRow>();
    // Each address is located for the calling thread, as a running thread and not as an exception
    // address.
    LocateAddress(processModules(), address, threadId, *row, /*exceptionAddress=*/false,
                  /*runningThread=*/true);
    rows.push_back(std::move(row));
  }
  if (!isProgramLeak(rows)) {
    return;
  }
  std::erase_if(rows, [](const std::unique_ptr<TStackRow>& row) { return !isKept(row->detail); });
  const TStackRowLeak leak{TCodeLocation::cutName(typeName), totalSize, count};
  // front() exists, because the first row has dlLine and isKept keeps it.
  rows.front()->exceptionAddress = 1;
  for (std::unique_ptr<TStackRow>& row : rows) {
    row->leak = leak;
    state.list->add(std::move(row));
  }
  state.totalSize += totalSize;
  state.totalCount += count;
  // First entries A then A keep A; A then B give 0, and 0 stays for every later group because it
  // differs from any non-zero entry.
  const std::uintptr_t first = stack[0];
  if (!state.anyAdded) {
    state.address = first;
    state.anyAdded = true;
  } else if (state.address != first) {
    state.address = 0;
  }
}

void showLeaks() {
  LeakTotals& state = totals();
  // Nothing is reported when the summed size is 0; the list is still freed.
  if (state.totalSize == 0 || !state.list) {
    state.list.reset();
    return;
  }
  TZentraModuleOptionsEx& options = CurrentZentraLogOptions();
  setEventsSkipped(true);
  // Clears only the kCpuAndAssembler bit in the current options and keeps the other flags.
  options.SetReportFlags(static_cast<std::uint8_t>(
      options.ReportFlags() & ~(1U << static_cast<unsigned>(ReportFlag::kCpuAndAssembler))));
  // For example, groups of 72 and 40 bytes with counts 3 and 1 give totals 112 and 4.
  const std::string message = options.Text(105) + ": " + options.Text(108) + "=" +
                              std::to_string(state.totalSize) + " - " + options.Text(109) + "=" +
                              std::to_string(state.totalCount);
  TExceptNotifyParams params;
  params.threadId = platform::currentThreadId();
  // The list moves into the report, so state.list is null afterwards.
  params.preparedStack = std::move(state.list);
  reportWatchException(EMemoryLeak(message), typeid(EMemoryLeak), state.address, std::move(params));
  setEventsSkipped(false);
}

}  // namespace

void Internal_ResetLeaks() {
  try {
    LeakTotals& state = totals();
    // Replaces everything, including address and anyAdded, from any earlier report.
    state = LeakTotals{};
    state.list = std::make_unique<TZentraStackList>();
  } catch (...) {
    ReportInternalFailure("Internal_ResetLeaks");
  }
}

void Internal_AddLeak(std::string_view typeName, std::uint32_t totalSize, std::uint32_t count,
                      std::span<const std::uintptr_t, kStackEntries> stack) {
  try {
    addLeak(typeName, totalSize, count, stack);
  } catch (...) {
    ReportInternalFailure("Internal_AddLeak");
  }
}

void Internal_ShowLeaks() {
  try {
    showLeaks();
  } catch (...) {
    // Clears the flag set before reporting, so that a throw does not leave events skipped.
    setEventsSkipped(false);
    ReportInternalFailure("Internal_ShowLeaks");
  }
  // The list is freed in every case, also after a failure.
  totals().list.reset();
}

}  // namespace zentralog
