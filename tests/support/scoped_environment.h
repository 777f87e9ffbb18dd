// An environment variable set (or removed) for one test and put back as it was afterwards.
#ifndef TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
#define TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace zltest {

class ScopedEnvironment final {
 public:
  // Sets `name` to `value`, or removes it when `value` is nullopt.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace zltest

#endif  // TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
