// Errors that the options API raises to the application that misuses it.
#ifndef REPORTER_CONFIG_ZENTRA_ERRORS_H_
#define REPORTER_CONFIG_ZENTRA_ERRORS_H_

#include <stdexcept>
#include <string>

namespace zentralog {

// A value that cannot be converted or assigned.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// A broken precondition of the reporter's public functions.
class EAssertionFailed : public std::logic_error {
 public:
  explicit EAssertionFailed(const std::string& message) : std::logic_error(message) {}
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_ERRORS_H_
