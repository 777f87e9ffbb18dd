/*
 * Turns a scan of one stack range into text for the reporter's report on its own failure. scanText
 * fills a fresh list through ScanStack and textOf renders each row with rowLine;
 * internalErrorStackText tries a full debug lookup first and scans again naming only modules when
 * that throws.
 */
#include "reporter/callstack/internal_error_stack_text.h"

#include <memory>
#include <string_view>

#include "reporter/callstack/call_stack_scan.h"
#include "reporter/callstack/stack_row_cells.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

std::string rowLine(std::size_t index, const TStackRow& row) {
  std::string location;
  // Rows without a line get no location part, so their line ends after the module file and a
  // space.
  if (row.line != 0) {
    location = "- " + row.unitName + " - " + row.className + " - " + row.procedureName + " - " +
               lineCellText(row);
  }
  return formatHex(index, 2) + " $" + formatHex(row.address, 16) + " - [" +
         formatHex(row.moduleHandle(), 16) + "] " + std::string(row.moduleFileName()) + " " +
         location + "\r\n";
}

std::string textOf(const TZentraStackList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) {
      text.append(12, ' ');
    }
    text += rowLine(i, list[i]);
  }
  return text;
}

std::string scanText(TZentraModulesList& modules, TStackScanParams params) {
  TZentraStackList list;
  ScanStack(modules, list, params);
  return textOf(list);
}

}  // namespace

std::string internalErrorStackText(TZentraModulesList& modules, std::uintptr_t stackLow,
                                   std::uintptr_t stackHigh) {
  TStackScanParams params;
  params.stackLow = stackLow;
  params.stackHigh = stackHigh;
  params.threadId = 0;
  params.runningThread = 1;
  try {
    return scanText(modules, params);
  } catch (...) {
    // A damaged debug source must not cost the report its stack: modules only.
  }
  // Rows are now described from the loaded modules alone, so the debug source that raised is not
  // touched.
  params.fullLookup = false;
  try {
    return scanText(modules, params);
  } catch (...) {
    return {};
  }
}

}  // namespace zentralog
