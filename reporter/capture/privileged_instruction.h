// Telling a privileged instruction from other causes of a general-protection fault.
#ifndef REPORTER_CAPTURE_PRIVILEGED_INSTRUCTION_H_
#define REPORTER_CAPTURE_PRIVILEGED_INSTRUCTION_H_

#include <cstddef>
#include <cstdint>

namespace zentralog {

// True when the x86-64 instruction starting at `code` (at most `size` bytes readable) is
// one that only the kernel may execute: HLT, CLI, STI, IN, OUT, INS, OUTS, CLTS, INVD,
// WBINVD, WRMSR, RDMSR, moves to or from control and debug registers, and the system
// table instructions (LGDT, LIDT, LMSW, INVLPG ...). Prefixes are skipped. Signal-safe.
bool isPrivilegedInstruction(const uint8_t* code, size_t size);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_PRIVILEGED_INSTRUCTION_H_
