// Turns a code address into module, unit, class, procedure and line, from the best debug
// information the module has: its embedded data, an external file, its exported functions.
#ifndef REPORTER_DEBUGINFO_LOCATE_ADDRESS_H_
#define REPORTER_DEBUGINFO_LOCATE_ADDRESS_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "reporter/debuginfo/code_location.h"

namespace zentralog {

class TZLDebugInfoSource;
class TZentraModuleInfo;
class TZentraModulesList;

// Fills `result` for `address`; never fails: what is unknown only lowers result.detail.
// Not thread-safe (the cipher key, module streams and file readers are shared state); the
// reporter makes all lookups of a report from one thread.
void LocateAddress(TZentraModulesList& modules, std::uintptr_t address, std::uint32_t threadId,
                   TCodeLocation& result, bool exceptionAddress, bool runningThread);

// LocateAddress(address, 0, result, false, true); when only the module was found and it
// has no external source yet, opens one and looks again.
void LocateAddressLazy(TZentraModulesList& modules, std::uintptr_t address, TCodeLocation& result);

// Opens the first external source that has data (map file, then TD32, then binary JCL)
// into `slot` unless it already holds one; true when the slot holds a source afterwards.
bool OpenExternalDebugSource(const TZentraModuleInfo& module,
                             std::unique_ptr<TZLDebugInfoSource>& slot);

// Marks that the reporter is reporting one of its own failures. From then on frames in the
// reporter's own source files are described like any other frame. Never cleared.
void setReportingInternalError();
bool isReportingInternalError();

// The sorted file names of the reporter's own sources: frames in them are shown as bare
// module rows while no internal error is being reported.
std::span<const std::string_view> reporterUnitNames();

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_LOCATE_ADDRESS_H_
