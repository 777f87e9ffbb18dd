#include "platform/thread_identity_linux.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The id asked once per thread: every raise needs it, and the system call costs more
// than the rest of a cached raise check. A forked child's thread has a new id, so the
// child forgets the parent's.
thread_local int32_t t_threadId = 0;

[[maybe_unused]] const int g_forgetIdInForkedChild =
    pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });

}  // namespace

int32_t currentThreadId() {
  if (t_threadId == 0) {
    t_threadId = static_cast<int32_t>(syscall(SYS_gettid));
  }
  return t_threadId;
}

bool isThreadAlive(int32_t threadId) {
  const int savedErrno = errno;
  const bool alive = syscall(SYS_tgkill, getpid(), threadId, 0) == 0 || errno != ESRCH;
  errno = savedErrno;
  return alive;
}

}  // namespace platform
