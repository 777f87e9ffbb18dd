// Choosing and grouping the call-stack rows of a report.
#include "reporter/report/stack_blocks.h"

#include <algorithm>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"

namespace zentralog {

namespace {

// Every "Data" in a leak's type name is written with the options' word for it.
std::string leakTypeText(std::string type, const std::string& dataWord) {
  for (std::size_t at = type.find("Data"); at != std::string::npos;
       at = type.find("Data", at + dataWord.size())) {
    type.replace(at, 4, dataWord);
  }
  return type;
}

}  // namespace

bool isStackRowShown(const TCodeLocation& row, std::uint8_t stackFlags) {
  switch (row.detail) {
    case dlLine:
      return true;
    case dlProcedure:
      return hasFlag(stackFlags, StackFlag::kShowProcedureRows);
    case dlUnit:
      return hasFlag(stackFlags, StackFlag::kShowUnitRows);
    default:
      return false;
  }
}

std::string stackBlockTitle(const ReportStackRow& first, const CapturedReport& report,
                            const TZentraModuleOptions& options) {
  const TCodeLocation& row = first.location;
  if (first.leak) {
    const ReportLeak& leak = *first.leak;
    return "+" + options.Text(105) + ": " + options.Text(107) + "=" +
           leakTypeText(leak.type, options.Text(106)) + "; " + options.Text(108) + "=" +
           std::to_string(leak.totalSize) + "; " + options.Text(109) + "=" +
           std::to_string(leak.count);
  }
  std::string title;
  if (row.runningThread == 0) {
    title = options.Text(101);
  } else if (row.exceptionAddress != 0) {
    title = "*" + options.Text(99);
  } else {
    title = options.Text(100);
  }
  const auto thread = std::ranges::find(report.threads, row.threadId, &ReportThread::threadId);
  const bool known = thread != report.threads.end();
  const std::string priority =
      known && thread->priority ? std::to_string(*thread->priority) : std::string("??");
  title += ": " + options.Text(102) + "=" + std::to_string(row.threadId) + "; " +
           options.Text(103) + "=" + priority + "; " + options.Text(104) + "=" +
           (known ? thread->className : std::string());
  if (known && thread->isMain) {
    title += "; [" + options.Text(98) + "]";
  }
  return title;
}

bool startsStackBlock(const TCodeLocation& row, const TCodeLocation* previous) {
  return previous == nullptr || row.threadId != previous->threadId ||
         row.runningThread != previous->runningThread || row.exceptionAddress != 0;
}

}  // namespace zentralog
