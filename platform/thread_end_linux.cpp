#include "platform/thread_end_linux.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/thread_identity_linux.h"

namespace platform {

void endCallingThreadAtOnce(int exitCode) {
  if (currentThreadId() == getpid()) {
    _exit(exitCode);
  }
  // The thread system call ends only this thread; the kernel still clears the thread id
  // that the C library's join waits on, so a joining thread goes on.
  for (;;) {
    syscall(SYS_exit, exitCode);
  }
}

}  // namespace platform
