/*
 * Resolves a code address from three sources in order: the module's embedded debug data, then its
 * external debug source, then its exported functions. A shared atomic flag decides whether frames
 * in the reporter's own units are hidden as module rows. Such a hidden frame may still be named by
 * the external source, but never by the exports. LocateAddressLazy opens an external source on
 * demand and repeats the lookup once.
 */
#include "reporter/debuginfo/locate_address.h"

#include <algorithm>
#include <atomic>

#include "reporter/debuginfo/debug_info_jedy.h"
#include "reporter/debuginfo/debug_info_map.h"
#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/debug_info_td32.h"
#include "reporter/debuginfo/embedded_debug_data.h"
#include "reporter/debuginfo/export_name_parser.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/support/ascii_case.h"
#include "reporter/support/file_name_part.h"

namespace zentralog {

namespace {

// Set by setReportingInternalError and never cleared; atomic so that any thread may set it.
std::atomic<bool> reportingInternalError{false};

// Searched with std::binary_search, so the included names must be in sorted order.
constexpr std::string_view kReporterUnits[] = {
#include "reporter_unit_names.inc"
};

// Picks the highest level that the filled fields support: a line number wins over a unit, and a
// unit wins over a procedure.
void recomputeDetail(TCodeLocation& result) {
  if (result.line != 0) {
    result.detail = dlLine;
  } else if (!result.unitName.empty()) {
    result.detail = dlUnit;
  } else if (!result.procedureName.empty()) {
    result.detail = dlProcedure;
  } else {
    result.detail = result.module != nullptr ? dlModule : dlNone;
  }
}

// kReporterFrame differs from kNotFound so that LocateAddress skips the exports for a hidden
// frame.
enum class EmbeddedResult { kNotFound, kFound, kReporterFrame };

// The embedded data; a hit in the reporter's own sources is turned back into a module row
// unless an internal error is being reported.
EmbeddedResult locateEmbedded(const TZentraModuleInfo& module, std::uintptr_t address,
                              TCodeLocation& result) {
  // Passes the module's unit index so that only the covering unit of the stream is decoded.
  if (!module.hasDebugData() ||
      !locateInEmbeddedData(module.embeddedDebugData(), address, &module.codeReader(), result,
                            &module.embeddedUnitIndex())) {
    return EmbeddedResult::kNotFound;
  }
  if (isReportingInternalError() ||
      !std::binary_search(reporterUnitNames().begin(), reporterUnitNames().end(),
                          std::string_view(result.unitName))) {
    return EmbeddedResult::kFound;
  }
  // Keeps the module and the address that the embedded lookup set, but drops every name and line
  // so that the frame reads as a bare module row.
  result.detail = dlModule;
  result.unitName.clear();
  result.className.clear();
  result.procedureName.clear();
  result.line = 0;
  result.linesFromProcedureStart = 0;
  return EmbeddedResult::kReporterFrame;
}

// Unit, class and procedure from what an external source found.
void fillFromExternal(const TZLLocationInfo& location, TCodeLocation& result) {
  result.detail = dlLine;
  result.address = location.address;
  // Uses the unit name, or the source name when the unit is empty, with directories stripped at
  // "/" or "\\".
  const std::string_view unit =
      fileNamePart(location.unitName.empty() ? location.sourceName : location.unitName, "/\\");
  result.setUnit(unit);
  const std::string_view name = location.procedureName;
  const std::size_t firstDot = name.find('.');
  const std::string_view a = name.substr(0, firstDot);
  // Splitting: "Unit1.TWorker.Run" gives class TWorker and procedure Run, and the first piece is
  // dropped. "TWorker.Run" in unit "Unit2.pas" gives class TWorker. "Unit1.DoWork" in "Unit1.pas"
  // gives no class, because the first piece equals the unit stem, ignoring case. With more dots,
  // "A.B.C.D" gives class B and procedure "C.D".
  if (firstDot == std::string_view::npos) {
    result.setProcedure(a);
  } else {
    const std::string_view rest = name.substr(firstDot + 1);
    const std::size_t secondDot = rest.find('.');
    if (secondDot != std::string_view::npos) {
      result.setClass(rest.substr(0, secondDot));
      result.setProcedure(rest.substr(secondDot + 1));
    } else {
      // A unit name without a dot is its own stem, since rfind returns npos.
      const std::string_view unitStem = unit.substr(0, unit.rfind('.'));
      if (!equalsIgnoringCase(a, unitStem)) {
        result.setClass(a);
      }
      result.setProcedure(rest);
    }
  }
  if (!result.procedureName.empty() && result.procedureName[0] == '@') {
    result.procedureName[0] = '_';
  }
  result.line = location.lineNumber;
  // A negative distance from the procedure start is stored as 0.
  result.linesFromProcedureStart =
      location.linesFromProcedureStart < 0
          ? 0
          : static_cast<std::uint32_t>(location.linesFromProcedureStart);
  // Lowers the dlLine set above when the source gave no line, unit or procedure.
  recomputeDetail(result);
}

void fillFromExports(const TZentraModuleInfo& module, std::uintptr_t address,
                     TCodeLocation& result) {
  // No function at the address leaves the module-level row set by LocateAddress.
  const TZentraFunctionInfo* function = module.functions().find(address);
  if (function == nullptr) {
    return;
  }
  const ExportNameParts parts = parseExportName(function->name);
  result.detail = parts.detail;
  result.setUnit(parts.unitName);
  result.setClass(parts.className);
  result.setProcedure(parts.procedureName);
}

}  // namespace

void setReportingInternalError() {
  reportingInternalError.store(true);
}
bool isReportingInternalError() {
  return reportingInternalError.load();
}

std::span<const std::string_view> reporterUnitNames() {
  return kReporterUnits;
}

void LocateAddress(TZentraModulesList& modules, std::uintptr_t address, std::uint32_t threadId,
                   TCodeLocation& result, bool exceptionAddress, bool runningThread) {
  // Resets every field, so nothing from an earlier lookup leaks into this one.
  result = TCodeLocation();
  TZentraModuleInfo* module = modules.LookupModuleOfAddress(address);
  result.module = module;
  result.threadId = threadId;
  result.runningThread = runningThread ? 1 : 0;
  result.exceptionAddress = exceptionAddress ? 1 : 0;
  const EmbeddedResult embedded =
      module != nullptr ? locateEmbedded(*module, address, result) : EmbeddedResult::kNotFound;
  if (embedded == EmbeddedResult::kFound) {
    return;
  }
  // Reached on a miss and also for a hidden reporter frame.
  if (module != nullptr && module->externalSource()) {
    TZLLocationInfo location;
    // A hit without a procedure name counts as a miss.
    if (module->externalSource()->Locate(address, location) && !location.procedureName.empty()) {
      fillFromExternal(location, result);
      return;
    }
  }
  // From here on, neither the embedded data nor the external source described the frame.
  result.detail = module != nullptr ? dlModule : dlNone;
  result.address = address;
  result.line = 0;
  // Every function of an ELF file is in its symbol table, so the exports would name the
  // reporter's own frames that the embedded data has just hidden.
  if (module != nullptr && embedded == EmbeddedResult::kNotFound) {
    fillFromExports(*module, address, result);
  }
}

// Thread id 0, not an exception address, a running thread.
void LocateAddressLazy(TZentraModulesList& modules, std::uintptr_t address, TCodeLocation& result) {
  LocateAddress(modules, address, 0, result, false, true);
  // Any result above module level is final.
  if (result.detail != dlModule && result.detail != dlNone) {
    return;
  }
  TZentraModuleInfo* module = result.module;
  // A module that already has an external source is not retried, even if that source found
  // nothing.
  if (module != nullptr && !module->externalSource() &&
      OpenExternalDebugSource(*module, module->externalSource())) {
    // The second lookup runs the whole chain again, embedded data included.
    LocateAddress(modules, address, 0, result, false, true);
  }
}

bool OpenExternalDebugSource(const TZentraModuleInfo& module,
                             std::unique_ptr<TZLDebugInfoSource>& slot) {
  // An existing source is kept, and counts as success without checking its data.
  if (slot) {
    return true;
  }
  using Factory = std::unique_ptr<TZLDebugInfoSource> (*)(const TZentraModuleInfo&);
  // Tried in this order; the first candidate whose HasData is true is moved into the slot, and
  // each rejected one is destroyed.
  static constexpr Factory kKinds[] = {
      [](const TZentraModuleInfo& m) -> std::unique_ptr<TZLDebugInfoSource> {
        return std::make_unique<TZLDebugInfoMap>(m);
      },
      [](const TZentraModuleInfo& m) -> std::unique_ptr<TZLDebugInfoSource> {
        return std::make_unique<TZLDebugInfoTD32>(m);
      },
      [](const TZentraModuleInfo& m) -> std::unique_ptr<TZLDebugInfoSource> {
        return std::make_unique<TZLDebugInfoJedy>(m);
      },
  };
  for (const Factory make : kKinds) {
    if (std::unique_ptr<TZLDebugInfoSource> candidate = make(module); candidate->HasData()) {
      slot = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace zentralog
