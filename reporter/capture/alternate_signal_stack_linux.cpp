#include "reporter/capture/alternate_signal_stack_linux.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zentralog {

namespace {

size_t guardSize() {
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

ScopedAlternateSignalStack::ScopedAlternateSignalStack() {
  stack_t current;
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) {
    return;
  }
  // A page without access below the stack turns an overflow of the handler into a fault
  // instead of a silent overwrite.
  void* mapping = mmap(nullptr, kSize + guardSize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    return;
  }
  char* stackStart = static_cast<char*>(mapping) + guardSize();
  stack_t stack{};
  stack.ss_sp = stackStart;
  stack.ss_size = kSize;
  if (mprotect(stackStart, kSize, PROT_READ | PROT_WRITE) != 0 ||
      sigaltstack(&stack, nullptr) != 0) {
    munmap(mapping, kSize + guardSize());
    return;
  }
  mapping_ = mapping;
}

ScopedAlternateSignalStack::~ScopedAlternateSignalStack() {
  if (mapping_ == nullptr) {
    return;
  }
  stack_t disabled{};
  disabled.ss_flags = SS_DISABLE;
  sigaltstack(&disabled, nullptr);
  munmap(mapping_, kSize + guardSize());
}

}  // namespace zentralog
