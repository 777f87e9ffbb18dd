/*
 * Builds the exception objects for processor faults. Each one keeps its message in a fixed buffer
 * inside the object, so construction allocates nothing, and each subclass only supplies its fixed
 * text.
 */
#include "reporter/capture/external_exceptions.h"

#include <cstdio>
#include <cstring>

namespace zentralog {

EExternal::EExternal(int signalNumber, int signalCode, uintptr_t exceptionAddress,
                     const char* message)
    : signalNumber_(signalNumber), signalCode_(signalCode), exceptionAddress_(exceptionAddress) {
  setMessage(message);
}

void EExternal::setMessage(const char* message) {
  // strncpy stops after kMessageCapacity - 1 = 159 bytes and leaves a cut string unterminated, so
  // the last byte is set here: a 200-byte message keeps its first 159 bytes.
  std::strncpy(message_, message, kMessageCapacity - 1);
  message_[kMessageCapacity - 1] = '\0';
}

namespace {

// "Access violation at address <16 hex digits>. Read of address <16 hex digits>" in a
// buffer of the object's capacity; snprintf with these conversions does not allocate.
struct AccessViolationText {
  char text[EExternal::kMessageCapacity];

  AccessViolationText(uintptr_t exceptionAddress, uintptr_t dataAddress, bool isWrite) {
    // Each %016llX writes exactly 16 digits, so the text is 79 characters for a write and 78 for a
    // read, well within the 160-byte buffer.
    std::snprintf(text, sizeof text, "Access violation at address %016llX. %s of address %016llX",
                  static_cast<unsigned long long>(exceptionAddress), isWrite ? "Write" : "Read",
                  static_cast<unsigned long long>(dataAddress));
  }
};

}  // namespace

// The access-violation text is formatted into a temporary first. It lives until the end of the
// full expression, which is after the base constructor has copied it.
EAccessViolation::EAccessViolation(int signalNumber, int signalCode, uintptr_t exceptionAddress,
                                   uintptr_t dataAddress, bool isWrite)
    : EExternal(signalNumber, signalCode, exceptionAddress,
                AccessViolationText(exceptionAddress, dataAddress, isWrite).text),
      dataAddress_(dataAddress),
      isWrite_(isWrite) {}

EStackOverflow::EStackOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EExternal(signalNumber, signalCode, exceptionAddress, "Stack overflow") {}

EPrivilege::EPrivilege(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EExternal(signalNumber, signalCode, exceptionAddress, "Privileged instruction") {}

// The integer faults share EIntError, so a handler can catch both through that class.
EDivByZero::EDivByZero(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EIntError(signalNumber, signalCode, exceptionAddress, "Division by zero") {}

EIntOverflow::EIntOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EIntError(signalNumber, signalCode, exceptionAddress, "Integer overflow") {}

// The floating-point faults share EMathError the same way; the fault mapping throws EInvalidOp for
// any SIGFPE code it does not name.
EInvalidOp::EInvalidOp(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EMathError(signalNumber, signalCode, exceptionAddress, "Invalid floating point operation") {}

EZeroDivide::EZeroDivide(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EMathError(signalNumber, signalCode, exceptionAddress, "Floating point division by zero") {}

EOverflow::EOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EMathError(signalNumber, signalCode, exceptionAddress, "Floating point overflow") {}

EUnderflow::EUnderflow(int signalNumber, int signalCode, uintptr_t exceptionAddress)
    : EMathError(signalNumber, signalCode, exceptionAddress, "Floating point underflow") {}

}  // namespace zentralog
