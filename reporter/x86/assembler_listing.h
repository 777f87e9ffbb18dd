// The assembler listing of a report: the instructions around a faulting address with their
// source comments.
#ifndef REPORTER_X86_ASSEMBLER_LISTING_H_
#define REPORTER_X86_ASSEMBLER_LISTING_H_

#include <cstdint>
#include <string>

#include "reporter/x86/x86_decoder.h"

namespace zentralog {

class TZentraModulesList;

// Up to 10 instructions before the faulting address and 10 after it (or up to a return
// behind it), one line each: the address in 16 upper-case hexadecimal digits, two blanks
// and the instruction; the faulting one ends with "  ; <-- EXCEPTION". Comment blocks name
// the source of each procedure and line the instructions pass into; the listing starts at
// the block of the faulting procedure, and comments are aligned to one column. Lines are
// separated by CR LF, with none after the last. Empty when the 4 bytes at the address are
// not readable. Uses the debug lookup, so it must not run in two threads at once.
std::string BuildAssemblerSection(TZentraModulesList& modules, std::uintptr_t faultAddress,
                                  X86Mode mode = X86Mode::k64);

}  // namespace zentralog

#endif  // REPORTER_X86_ASSEMBLER_LISTING_H_
