/*
 * Reads the caller's kernel thread id and tests whether a thread of this process still exists.
 */
#include "reporter/core/thread_identity_linux.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace zl {

int32_t currentThreadId() {
  return static_cast<int32_t>(syscall(SYS_gettid));
}

bool isThreadAlive(int32_t threadId) {
  const int savedErrno = errno;
  // Any error but ESRCH counts as alive.
  const bool alive = syscall(SYS_tgkill, getpid(), threadId, 0) == 0 || errno != ESRCH;
  errno = savedErrno;
  return alive;
}

}  // namespace zl
