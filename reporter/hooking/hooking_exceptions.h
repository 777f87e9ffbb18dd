// The exceptions that the hooking primitives raise.
#ifndef REPORTER_HOOKING_HOOKING_EXCEPTIONS_H_
#define REPORTER_HOOKING_HOOKING_EXCEPTIONS_H_

#include <stdexcept>
#include <string>

namespace zentralog {

// A procedure to hook, or to hook with, is nil. The argument is the name the caller gave.
class EProcNull : public std::runtime_error {
 public:
  explicit EProcNull(const std::string& procedureName);
};

// A procedure could not be hooked (no such import, unreadable code, no room nearby).
class EHookingError : public std::runtime_error {
 public:
  explicit EHookingError(const std::string& procedureName);
};

// A module lies in an address range shared by every process. No platform this program
// runs on has such a range, so nothing raises it; callers may still catch it.
class ESharedArea : public std::runtime_error {
 public:
  explicit ESharedArea(const std::string& moduleFileName);
};

}  // namespace zentralog

#endif  // REPORTER_HOOKING_HOOKING_EXCEPTIONS_H_
