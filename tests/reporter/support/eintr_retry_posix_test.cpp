/*
 * Runs retryOnInterrupt against a scripted call to check that only EINTR failures are repeated,
 * and that the result and its type come back as the call returned them.
 */
#include "reporter/support/eintr_retry_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zentralog {
namespace {

TEST(RetryOnInterrupt, RepeatsOnlyInterruptedCalls) {
  struct Case {
    const char* name;
    int interruptions;  // calls that fail with EINTR before the last one
    int lastResult;
    int lastErrno;
  };
  const Case cases[] = {
      {"succeeds at once", 0, 7, 0},
      {"succeeds after interruptions", 3, 7, 0},
      {"zero is a result, not a failure", 1, 0, 0},
      {"other error at once", 0, -1, EBADF},
      {"other error after interruptions", 2, -1, EAGAIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const int result = retryOnInterrupt([&] {
      // The call fails with EINTR for the first "interruptions" calls, then returns the case's
      // result with its errno.
      if (calls++ < c.interruptions) {
        errno = EINTR;
        return -1;
      }
      errno = c.lastErrno;
      return c.lastResult;
    });
    EXPECT_EQ(result, c.lastResult);
    EXPECT_EQ(calls, c.interruptions + 1);
    // errno is compared only for failures, which is when a caller would read it.
    if (c.lastResult < 0) {
      EXPECT_EQ(errno, c.lastErrno);
    }
  }
}

TEST(RetryOnInterrupt, KeepsTheCallsResultType) {
  long calls = 0;
  // The value needs more than 32 bits, so it arrives intact only if the wrapper keeps long as its
  // return type.
  const long result = retryOnInterrupt([&]() -> long {
    errno = ++calls < 2 ? EINTR : 0;
    return calls < 2 ? -1L : 1L << 40;
  });
  EXPECT_EQ(result, 1L << 40);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zentralog
