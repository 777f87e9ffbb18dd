// Repeating a system call that a signal interrupted.
#ifndef REPORTER_SUPPORT_EINTR_RETRY_POSIX_H_
#define REPORTER_SUPPORT_EINTR_RETRY_POSIX_H_

#include <cerrno>

namespace zentralog {

// Calls `call` again for as long as it returns a negative result with errno EINTR, and
// gives its last result (errno then holds that call's error). For calls that fail with -1
// and errno: read, write, pwrite, open, waitpid, fcntl, ftruncate. Never for close: on
// Linux the descriptor is released even when close is interrupted, and a second close may
// hit a descriptor another thread has just opened. Safe in a signal handler when `call` is.
template <typename Call>
auto retryOnInterrupt(Call call) -> decltype(call()) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_EINTR_RETRY_POSIX_H_
