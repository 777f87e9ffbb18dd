// Recognising a return address: the x86-64 call instruction that ends just before it.
#ifndef REPORTER_CALLSTACK_CALL_SITE_H_
#define REPORTER_CALLSTACK_CALL_SITE_H_

#include <cstdint>
#include <optional>

namespace zentralog {

struct CallSite {
  // The first byte of the call instruction (its REX prefix, when it has one).
  std::uintptr_t callAddress = 0;
  // The called procedure of a call with a 32-bit relative displacement; its first byte is
  // readable. Absent for indirect calls.
  std::optional<std::uintptr_t> relativeTarget;
};

// The call instruction that `returnAddress` follows, tested on the 7 bytes before it:
// E8 rel32; FF /2 through a register, through memory at a register with no, an 8-bit or a
// 32-bit displacement, through memory at the stack pointer (SIB byte 0x24 only) with the
// same displacements; FF 15 rel32 when the 8 bytes it points to are readable. A relative
// call whose target is unreadable is no call site. Absent when the 7 bytes are unreadable
// or match no form.
//
// Every read is probed first, so any value may be passed. Signal-safe: no allocation, no
// lock.
std::optional<CallSite> decodeCallSite(std::uintptr_t returnAddress);

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_CALL_SITE_H_
