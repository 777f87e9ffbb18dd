// The stack text of the reporter's report about its own failure.
#ifndef REPORTER_CALLSTACK_INTERNAL_ERROR_STACK_TEXT_H_
#define REPORTER_CALLSTACK_INTERNAL_ERROR_STACK_TEXT_H_

#include <cstdint>
#include <string>

namespace zentralog {

class TZentraModulesList;

// Scans [stackLow, stackHigh] (thread id 0, running thread 1) and writes one line per row:
// "00 $<address> - [<module handle>] <module file> - unit - class - procedure - 12[3]\r\n",
// addresses as 16 upper-case hexadecimal digits, the location part only for rows with a
// line; lines after the first are indented by 12 spaces. When a debug lookup raises, the
// scan is made again naming only modules. Empty when that fails too. Not for signal
// handlers.
std::string internalErrorStackText(TZentraModulesList& modules, std::uintptr_t stackLow,
                                   std::uintptr_t stackHigh);

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_INTERNAL_ERROR_STACK_TEXT_H_
