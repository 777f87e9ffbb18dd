// Asking a module for the password of its debug data through the functions it exports.
#ifndef REPORTER_CONFIG_PASSWORD_REQUEST_H_
#define REPORTER_CONFIG_PASSWORD_REQUEST_H_

#include <cstddef>
#include <optional>
#include <string>

namespace zentralog {

// The password is an in/out NUL-terminated text of at most kPasswordCapacity characters in
// a buffer of kPasswordCapacity + 1 bytes; it comes in empty.
inline constexpr std::size_t kPasswordCapacity = 255;

// extern "C" void ZentraLog_PasswordRequestEventEx(void* exceptionRecord, char* password);
using PasswordRequestEventEx = void (*)(void* exceptionRecord, char* password);
// extern "C" void ZentraLog_PasswordRequestEvent(char* password);
using PasswordRequestEvent = void (*)(char* password);

inline constexpr const char* kPasswordRequestEventExName = "ZentraLog_PasswordRequestEventEx";
inline constexpr const char* kPasswordRequestEventName = "ZentraLog_PasswordRequestEvent";

// Calls the module's "ZentraLog_PasswordRequestEventEx" (with `exceptionRecord`) or, when it
// has none, its "ZentraLog_PasswordRequestEvent", both looked up with dlsym on
// `moduleHandle` (a dlopen handle). Nothing when the module exports neither.
std::optional<std::string> requestModulePassword(void* moduleHandle, void* exceptionRecord);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_PASSWORD_REQUEST_H_
