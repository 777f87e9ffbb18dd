// How the call-stack rows of a report are chosen and grouped into thread blocks, shared by
// the report's table and the dialog's call-stack list.
#ifndef REPORTER_REPORT_STACK_BLOCKS_H_
#define REPORTER_REPORT_STACK_BLOCKS_H_

#include <cstdint>
#include <string>

#include "reporter/report/captured_report.h"

namespace zentralog {

class TZentraModuleOptions;

// Rows of dlLine are shown; dlProcedure and dlUnit rows when `StackFlags` asks for them.
bool isStackRowShown(const TCodeLocation& row, std::uint8_t stackFlags);

// A block starts at the first row (`previous` null), where the thread or the running-thread
// flag changes, and at the exception-address row.
bool startsStackBlock(const TCodeLocation& row, const TCodeLocation* previous);

// The title of the block that `first` opens: the thread's kind, id, priority, class and main
// mark, or the leak's type, size and count for a leak row. Threads come from `report`.
std::string stackBlockTitle(const ReportStackRow& first, const CapturedReport& report,
                            const TZentraModuleOptions& options);

}  // namespace zentralog

#endif  // REPORTER_REPORT_STACK_BLOCKS_H_
