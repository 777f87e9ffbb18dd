#include "reporter/callstack/stack_row_cells.h"

#include <cstdio>

namespace zentralog {

namespace {

std::string_view fileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string lineCellText(const TCodeLocation& location) {
  if (location.line == 0) {
    return {};
  }
  return std::to_string(location.line) + "[" + std::to_string(location.linesFromProcedureStart) +
         "]";
}

TStackRowCells stackRowCells(const TStackRow& row) {
  char address[17];
  std::snprintf(address, sizeof(address), "%016llX", static_cast<unsigned long long>(row.address));
  return {address,
          row.detail == dlNone ? std::string() : std::string(fileNamePart(row.moduleFileName())),
          row.unitName,
          row.className,
          row.procedureName,
          lineCellText(row)};
}

}  // namespace zentralog
