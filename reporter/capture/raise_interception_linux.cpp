// The program's own definitions of the unwinder raise and the C++ library raise. Linked
// into the executable, they take precedence over the shared libraries' definitions for
// every caller in the process, from the first instruction on; each forwards to the real
// function, found lazily with dlsym(RTLD_NEXT) so that raises during static
// initialisation pass as well.
//
// This file must contain no throw expression: g++ declares `__cxa_throw` implicitly in
// any file that throws, with a signature that conflicts with the definition below.

#include <unwind.h>

#include <atomic>
#include <cstdint>
#include <typeinfo>

#include "reporter/capture/raise_check.h"
#include "reporter/capture/real_function_linux.h"

namespace {

using UnwinderRaise = _Unwind_Reason_Code (*)(_Unwind_Exception*);
using LibraryThrow = void (*)(void*, std::type_info*, void (*)(void*));
using LibraryRethrow = void (*)();

std::atomic<UnwinderRaise> g_unwinderRaise{nullptr};
std::atomic<LibraryThrow> g_libraryThrow{nullptr};
std::atomic<LibraryRethrow> g_libraryRethrow{nullptr};

// The callee-saved registers and the flags as the caller of the interposer left them. Inlined at
// the very start of an interposer, before its body has reused any of them; with frame pointers the
// caller's RBP is the one saved at the interposer's frame base.
[[gnu::always_inline]] inline zentralog::RaisingRegisters readRaisingRegisters() {
  zentralog::RaisingRegisters registers;
  asm volatile(
      "mov %%rbx, 0(%0)\n\t"
      "mov %%r12, 16(%0)\n\t"
      "mov %%r13, 24(%0)\n\t"
      "mov %%r14, 32(%0)\n\t"
      "mov %%r15, 40(%0)\n\t"
      :
      : "r"(&registers)
      : "memory");
  // Stepped past the red zone with LEA, which leaves the flags as they are.
  asm volatile(
      "lea -128(%%rsp), %%rsp\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "lea 128(%%rsp), %%rsp"
      : "=r"(registers.rflags)
      :
      : "memory");
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  registers.rbp = *reinterpret_cast<uint64_t*>(frame);
  registers.rsp = frame + 2 * sizeof(uintptr_t);
  return registers;
}

}  // namespace

extern "C" {

_Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* header) {
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  zentralog::checkUnwinderRaise(header, reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                                frame + 2 * sizeof(uintptr_t),
                                *reinterpret_cast<uintptr_t*>(frame));
  const _Unwind_Reason_Code code =
      zentralog::realFunction(g_unwinderRaise, "_Unwind_RaiseException")(header);
  // The real raise returns only when its search found no handler.
  zentralog::finishUnwinderRaise(header);
  return code;
}

[[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
  const zentralog::RaisingRegisters registers = readRaisingRegisters();
  zentralog::noteLibraryRaise(object, reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                              registers);
  zentralog::realFunction(g_libraryThrow, "__cxa_throw")(object, type, destructor);
  __builtin_unreachable();
}

[[noreturn]] void __cxa_rethrow() {
  const zentralog::RaisingRegisters registers = readRaisingRegisters();
  zentralog::noteLibraryRaise(nullptr, reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                              registers);
  zentralog::realFunction(g_libraryRethrow, "__cxa_rethrow")();
  __builtin_unreachable();
}

}  // extern "C"
