/*
 * Builds the display texts of one row; lineCellText also gives the location part of the
 * internal-error stack text.
 */
#include "reporter/callstack/stack_row_cells.h"

#include "reporter/support/file_name_part.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

std::string lineCellText(const TCodeLocation& location) {
  if (location.line == 0) {
    return {};
  }
  return std::to_string(location.line) + "[" + std::to_string(location.linesFromProcedureStart) +
         "]";
}

TStackRowCells stackRowCells(const TStackRow& row) {
  // dlNone rows, such as duplicates demoted after a scan, show no module even when one is known.
  return {formatHex(row.address, 16),
          row.detail == dlNone ? std::string() : std::string(fileNamePart(row.moduleFileName())),
          row.unitName,
          row.className,
          row.procedureName,
          lineCellText(row)};
}

}  // namespace zentralog
