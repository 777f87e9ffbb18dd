// Following an import stub (an indirect jump through a memory slot) to its target.
#ifndef REPORTER_X86_IMPORT_JUMP_H_
#define REPORTER_X86_IMPORT_JUMP_H_

#include <cstdint>

#include "reporter/x86/x86_decoder.h"

namespace zentralog {

// The procedure behind an import stub at `address`, else `address` itself.
//
// 32-bit code: 0xFF 0x25 and a 32-bit slot address. 64-bit code: the procedure-linkage
// forms "jmp [rip+disp32]", optionally preceded by endbr64 and with the bnd prefix. The
// stub and its slot are probed before they are read, so unreadable memory gives `address`.
// Under lazy binding a slot that is not resolved yet holds the loader's resolver stub, and
// that stub is the result. Signal-safe: no allocation, no lock.
std::uintptr_t ResolveImportJump(std::uintptr_t address, X86Mode mode = X86Mode::k64);

// The slot that the import stub at `address` jumps through, or 0 when `address` holds no
// stub (the forms of ResolveImportJump) or cannot be read. Signal-safe.
std::uintptr_t ImportJumpSlot(std::uintptr_t address, X86Mode mode = X86Mode::k64);

}  // namespace zentralog

#endif  // REPORTER_X86_IMPORT_JUMP_H_
