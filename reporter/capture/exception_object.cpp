/*
 * Answers questions about a thrown object through its type_info: class names come from the mangled
 * name, and messages come from the object's std::exception base. A base is found with the ABI's
 * catch-matching hook, which moves the object pointer to that base subobject the way a catch
 * clause would.
 */
#include "reporter/capture/exception_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "reporter/capture/class_chain.h"
#include "reporter/capture/external_exceptions.h"
#include "reporter/capture/thrown_exception.h"

namespace zentralog {

namespace {

// The subobject of class `Base` in the object, or null when the object has no single
// such base.
template <typename Base>
Base* baseOf(const ExceptionObject& exception) {
  void* adjusted = exception.object;
  // `adjusted` is passed by address because __do_catch rewrites it to point at the Base subobject
  // when the match succeeds.
  return typeid(Base).__do_catch(exception.type, &adjusted, 1) ? static_cast<Base*>(adjusted)
                                                               : nullptr;
}

}  // namespace

bool ExceptionObject::isManageable() const {
  return isValid() && !descendsFrom("EAbort");
}

bool ExceptionObject::descendsFrom(std::string_view name) const {
  return type != nullptr && classChainHasName(*type, name);
}

std::string ExceptionObject::className() const {
  if (type == nullptr) {
    return {};
  }
  // Tried first, so a class in any namespace reports its plain name; templates and local classes
  // fall through to demangling.
  const std::string_view plain = unqualifiedClassName(type->name());
  if (!plain.empty()) {
    return std::string(plain);
  }
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  // When demangling fails, the raw mangled name is reported instead.
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

std::string ExceptionObject::message() const {
  if (!isValid()) {
    return {};
  }
  const auto* exception = baseOf<std::exception>(*this);
  return exception != nullptr ? exception->what() : std::string();
}

std::string ExceptionObject::reportedClassName() const {
  return isValid() ? className() : std::string("Unknown exception type");
}

std::string ExceptionObject::reportedMessage() const {
  if (isValid()) {
    if (const auto* exception = baseOf<std::exception>(*this)) {
      return exception->what();
    }
  }
  return "Unknown error message.";
}

bool ExceptionObject::replaceMessage(const std::string& text) const {
  if (!isValid()) {
    return false;
  }
  if (auto* error = baseOf<std::runtime_error>(*this)) {
    *error = std::runtime_error(text);
    return true;
  }
  if (auto* error = baseOf<std::logic_error>(*this)) {
    *error = std::logic_error(text);
    return true;
  }
  if (auto* fault = baseOf<EExternal>(*this)) {
    fault->setMessage(text.c_str());
    return true;
  }
  return false;
}

ExceptionObject caughtException() {
  ThrownException thrown;
  if (!readCaughtException(thrown)) {
    return {};
  }
  return {thrown.object, thrown.type};
}

}  // namespace zentralog
