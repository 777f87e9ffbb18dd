// The exceptions that leak and freeze detection hand to the handling pipeline. They are
// never thrown: each is built, reported and destroyed where the failure is found.
#ifndef REPORTER_WATCH_WATCH_EXCEPTIONS_H_
#define REPORTER_WATCH_WATCH_EXCEPTIONS_H_

#include <stdexcept>

namespace zentralog {

// The blocks still allocated when the process ends.
class EMemoryLeak : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A block whose trailer guard was overwritten, found when it was freed.
class EMemoryOverrun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A block freed a second time.
class EMultiFree : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A main thread that stopped answering.
class EFrozenApplication : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zentralog

#endif  // REPORTER_WATCH_WATCH_EXCEPTIONS_H_
