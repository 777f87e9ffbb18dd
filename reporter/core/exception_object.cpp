/*
 * Wraps a thrown C++ object and its type_info to answer questions about it: whether a named class
 * is in its class chain, its class name, and its std::exception message. caughtException fills one
 * from the exception the current thread has caught, or returns an empty one when there is none.
 */
#include "reporter/core/exception_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "reporter/core/class_chain.h"
#include "reporter/core/thrown_exception.h"

namespace zentralog {

bool ExceptionObject::isManageable() const {
  return isValid() && !descendsFrom("EAbort");
}

bool ExceptionObject::descendsFrom(std::string_view name) const {
  return type != nullptr && zl::classChainHasName(*type, name);
}

std::string ExceptionObject::className() const {
  if (type == nullptr) {
    return {};
  }
  const std::string_view plain = zl::unqualifiedClassName(type->name());
  if (!plain.empty()) {
    return std::string(plain);
  }
  // When the class chain gives no plain name, the mangled type name is demangled, falling back to
  // the mangled name itself; the unique_ptr frees the demangler's buffer with std::free.
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

std::string ExceptionObject::message() const {
  if (!isValid()) {
    return {};
  }
  void* adjusted = object;
  // As a catch clause would, __do_catch moves `adjusted` to the std::exception base subobject when
  // the thrown type derives from it; any other type has no message.
  if (!typeid(std::exception).__do_catch(type, &adjusted, 1)) {
    return {};
  }
  return static_cast<const std::exception*>(adjusted)->what();
}

ExceptionObject caughtException() {
  zl::ThrownException thrown;
  if (!zl::readCaughtException(thrown)) {
    return {};
  }
  return {thrown.object, thrown.type};
}

}  // namespace zentralog
