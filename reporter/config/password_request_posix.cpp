/*
 * Calls a module's exported password handler, preferring the Ex form, with a zero-filled buffer
 * and returns at most kPasswordCapacity characters.
 */
#include "reporter/config/password_request.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace zentralog {

std::optional<std::string> requestModulePassword(void* moduleHandle, void* exceptionRecord) {
  if (moduleHandle == nullptr) {
    return std::nullopt;
  }
  // Zero-filled, so the handler receives an empty text.
  std::array<char, kPasswordCapacity + 1> password{};
  if (void* ex = dlsym(moduleHandle, kPasswordRequestEventExName)) {
    reinterpret_cast<PasswordRequestEventEx>(ex)(exceptionRecord, password.data());
  } else if (void* plain = dlsym(moduleHandle, kPasswordRequestEventName)) {
    reinterpret_cast<PasswordRequestEvent>(plain)(password.data());
  } else {
    return std::nullopt;
  }
  // A handler that forgot the terminator still gives at most the capacity.
  password.back() = '\0';
  // strnlen bounds the scan; a handler that wrote "abc" gives a 3-character string.
  return std::string(password.data(), strnlen(password.data(), kPasswordCapacity));
}

}  // namespace zentralog
