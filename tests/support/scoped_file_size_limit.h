// A file-size limit for the test process, so that writes beyond it fail with EFBIG.
#ifndef TESTS_SUPPORT_SCOPED_FILE_SIZE_LIMIT_H_
#define TESTS_SUPPORT_SCOPED_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>

#include <csignal>

namespace zltest {

// Sets the soft file-size limit to `bytes` and ignores SIGXFSZ (which would end the test)
// while the object lives; both are restored afterwards.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace zltest

#endif  // TESTS_SUPPORT_SCOPED_FILE_SIZE_LIMIT_H_
