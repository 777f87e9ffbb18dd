// The exception classes that faults of the process are turned into.
#ifndef REPORTER_CAPTURE_EXTERNAL_EXCEPTIONS_H_
#define REPORTER_CAPTURE_EXTERNAL_EXCEPTIONS_H_

#include <cstdint>
#include <exception>

namespace zentralog {

// A fault of the processor raised as an exception at the faulting instruction. Carries
// its message in the object, so building one allocates nothing.
class EExternal : public std::exception {
 public:
  // `signalNumber` and `signalCode` are the signal and its `si_code`; `exceptionAddress`
  // is the faulting instruction. `message` is cut at kMessageCapacity - 1 bytes.
  EExternal(int signalNumber, int signalCode, uintptr_t exceptionAddress, const char* message);

  const char* what() const noexcept override { return message_; }
  // Replaces the message, cut as the constructor cuts it.
  void setMessage(const char* message);
  int signalNumber() const { return signalNumber_; }
  int signalCode() const { return signalCode_; }
  uintptr_t exceptionAddress() const { return exceptionAddress_; }

  static constexpr int kMessageCapacity = 160;

 private:
  int signalNumber_;
  int signalCode_;
  uintptr_t exceptionAddress_;
  char message_[kMessageCapacity];
};

// A read or write of memory that is not mapped or not allowed.
class EAccessViolation : public EExternal {
 public:
  EAccessViolation(int signalNumber, int signalCode, uintptr_t exceptionAddress,
                   uintptr_t dataAddress, bool isWrite);
  uintptr_t dataAddress() const { return dataAddress_; }
  bool isWrite() const { return isWrite_; }

 private:
  uintptr_t dataAddress_;
  bool isWrite_;
};

// A fault in the guard region below a thread's stack.
class EStackOverflow : public EExternal {
 public:
  EStackOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

// An instruction that user code may not execute.
class EPrivilege : public EExternal {
 public:
  EPrivilege(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

// Integer arithmetic faults.
class EIntError : public EExternal {
 public:
  using EExternal::EExternal;
};

class EDivByZero : public EIntError {
 public:
  EDivByZero(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

class EIntOverflow : public EIntError {
 public:
  EIntOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

// Floating-point faults (raised only where the program unmasks them).
class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

class EOverflow : public EMathError {
 public:
  EOverflow(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

class EUnderflow : public EMathError {
 public:
  EUnderflow(int signalNumber, int signalCode, uintptr_t exceptionAddress);
};

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_EXTERNAL_EXCEPTIONS_H_
