/*
 * Copies the x86-64 general registers, instruction pointer and flags from the context a signal
 * handler receives into a SavedContext, marking it complete.
 */
#include "platform/saved_context_linux.h"

namespace platform {

void fillSavedContext(const ucontext_t& uc, SavedContext& out) {
  const greg_t* g = uc.uc_mcontext.gregs;
  out.rax = static_cast<uint64_t>(g[REG_RAX]);
  out.rbx = static_cast<uint64_t>(g[REG_RBX]);
  out.rcx = static_cast<uint64_t>(g[REG_RCX]);
  out.rdx = static_cast<uint64_t>(g[REG_RDX]);
  out.rsi = static_cast<uint64_t>(g[REG_RSI]);
  out.rdi = static_cast<uint64_t>(g[REG_RDI]);
  out.rbp = static_cast<uint64_t>(g[REG_RBP]);
  out.rsp = static_cast<uint64_t>(g[REG_RSP]);
  out.r8 = static_cast<uint64_t>(g[REG_R8]);
  out.r9 = static_cast<uint64_t>(g[REG_R9]);
  out.r10 = static_cast<uint64_t>(g[REG_R10]);
  out.r11 = static_cast<uint64_t>(g[REG_R11]);
  out.r12 = static_cast<uint64_t>(g[REG_R12]);
  out.r13 = static_cast<uint64_t>(g[REG_R13]);
  out.r14 = static_cast<uint64_t>(g[REG_R14]);
  out.r15 = static_cast<uint64_t>(g[REG_R15]);
  out.rip = static_cast<uint64_t>(g[REG_RIP]);
  // The kernel's REG_EFL slot holds the flags register.
  out.rflags = static_cast<uint64_t>(g[REG_EFL]);
  // Every field has just been written, so this counts as a full context, unlike a raise, which
  // fills only the registers its call preserves.
  out.full = true;
}

}  // namespace platform
