// The processor state of a thread at a raise, a fault or a suspension.
#ifndef PLATFORM_SAVED_CONTEXT_H_
#define PLATFORM_SAVED_CONTEXT_H_

#include <cstdint>

namespace platform {

// General registers of an x86-64 thread. `full` is set once every field holds the
// thread's values (a fault or a suspension); a raise fills only what the raising call
// preserves (instruction and stack pointers, frame pointer, callee-saved registers) and
// leaves `full` clear.
struct SavedContext {
  uint64_t rax = 0;
  uint64_t rbx = 0;
  uint64_t rcx = 0;
  uint64_t rdx = 0;
  uint64_t rsi = 0;
  uint64_t rdi = 0;
  uint64_t rbp = 0;
  uint64_t rsp = 0;
  uint64_t r8 = 0;
  uint64_t r9 = 0;
  uint64_t r10 = 0;
  uint64_t r11 = 0;
  uint64_t r12 = 0;
  uint64_t r13 = 0;
  uint64_t r14 = 0;
  uint64_t r15 = 0;
  uint64_t rip = 0;
  uint64_t rflags = 0;
  bool full = false;
};

}  // namespace platform

#endif  // PLATFORM_SAVED_CONTEXT_H_
