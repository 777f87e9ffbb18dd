// Building call stacks by scanning stack memory for return addresses.
//
// A scan does not follow frame pointers: it reads every 8-byte slot of a stack range and
// keeps each value that points just behind a call instruction, so callers compiled without
// frame pointers are found too. Stale return addresses left in the range are found as well.
#ifndef REPORTER_CALLSTACK_CALL_STACK_SCAN_H_
#define REPORTER_CALLSTACK_CALL_STACK_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/debuginfo/code_location.h"

namespace zentralog {

class TZentraModulesList;

// Bit n set: rows of detail level n are kept.
using TDetailSet = std::uint8_t;
inline constexpr TDetailSet kCallStackDetails = 0b11111;  // dlNone .. dlLine

// Only this many bytes above the stack low are ever scanned.
inline constexpr std::uintptr_t kMaxScannedStack = 102400;

struct TStackScanParams {
  // Looked up first, as the row with the exception-address flag.
  std::optional<std::uintptr_t> startAddress;
  // The first slot read (a stack pointer) and the last one (the stack top, or the last byte
  // of a saved copy). Nothing is scanned when stackHigh is below stackLow.
  std::uintptr_t stackLow = 0;
  std::uintptr_t stackHigh = 0;
  TDetailSet detailSet = kCallStackDetails;
  // Kept rows to skip before adding, and the most rows added after them; firstKept -1 means
  // no skipping and no maximum.
  std::int32_t firstKept = -1;
  std::int32_t maximum = -1;
  // Also adds the entry of the procedure that a relative call calls (before the call row).
  bool addCallTargets = true;
  // False: rows name only their module, without any debug lookup.
  bool fullLookup = true;
  // Copied into every row: 1 for a thread's own stack, 0 for the saved stack of its creator.
  std::uint8_t runningThread = 1;
  std::uint32_t threadId = 0;
};

// A new list holding one scan with full lookup (params.fullLookup is ignored).
//
// Reads every slot and code byte through the readable-memory test, so any range may be
// given. Allocates and uses `modules`: not for signal handlers, and not thread-safe.
std::unique_ptr<TZentraStackList> BuildCallStack(TZentraModulesList& modules,
                                                 TStackScanParams params);

// Appends one scan's rows to `list`, then demotes duplicates among them (see
// demoteDuplicateRows). Rows of earlier scans are never changed. Same safety as above.
void ScanStack(TZentraModulesList& modules, TZentraStackList& list, const TStackScanParams& params);

// Among the rows from `firstOfScan` on (compared with all later rows of the list): a row of
// detail 2..4 becomes dlNone when one of the next two rows of the same module with detail
// 2..4 has the same address; when the row is the exception-address row, that later row
// becomes dlNone instead. Demoted rows stay in the list.
void demoteDuplicateRows(TZentraStackList& list, std::size_t firstOfScan);

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_CALL_STACK_SCAN_H_
