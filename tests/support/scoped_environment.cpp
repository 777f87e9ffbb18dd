/*
 * Sets or removes one environment variable for an object's lifetime. The constructor records the
 * previous value, nullopt when unset, and the destructor applies that record through the same
 * helper.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>

namespace zltest {
namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    saved_ = old;
  }
  put(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  put(name_, saved_);
}

}  // namespace zltest
