// The texts of a call-stack row as the report table, the dialog list and the log show them.
#ifndef REPORTER_CALLSTACK_STACK_ROW_CELLS_H_
#define REPORTER_CALLSTACK_STACK_ROW_CELLS_H_

#include <string>

#include "reporter/callstack/stack_row.h"

namespace zentralog {

struct TStackRowCells {
  std::string address;  // 16 upper-case hexadecimal digits
  std::string module;   // file-name part of the module's path; empty for dlNone rows
  std::string unit;
  std::string className;
  std::string procedure;
  std::string line;  // "128[7]": the line and the lines from procedure start; empty for line 0
};

TStackRowCells stackRowCells(const TStackRow& row);

// "128[7]" for line 128, 7 lines from the procedure start; empty when the line is 0.
std::string lineCellText(const TCodeLocation& location);

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_STACK_ROW_CELLS_H_
