/*
 * Reads the object and type of a C++ exception from the runtime's headers, starting either from an
 * unwinder header or from the innermost exception the current thread has caught. The exception
 * class separates two cases. A primary exception has its object right after the unwinder header
 * and its own header right before the object. A dependent one, made by std::rethrow_exception, has
 * a header that points at the primary object. Any other class, a foreign exception for instance,
 * yields false.
 */
#include "reporter/core/thrown_exception.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstring>
#include <exception>

namespace zl {

namespace {

// The C++ runtime's exception header, which sits right before the unwinder header it
// embeds (the Itanium C++ ABI layout as libstdc++ builds it).
struct CxaException {
  std::type_info* exceptionType;
  void (*exceptionDestructor)(void*);
  void (*unexpectedHandler)();
  std::terminate_handler terminateHandler;
  CxaException* nextException;
  int handlerCount;
  int handlerSwitchValue;
  const unsigned char* actionRecord;
  const unsigned char* languageSpecificData;
  _Unwind_Ptr catchTemp;
  void* adjustedPtr;
  _Unwind_Exception unwindHeader;
};

// The header of `std::rethrow_exception`'s copy: it points at the primary object.
struct CxaDependentException {
  void* primaryException;
  void (*unused)(void*);
  void (*unexpectedHandler)();
  std::terminate_handler terminateHandler;
  CxaException* nextException;
  int handlerCount;
  int handlerSwitchValue;
  const unsigned char* actionRecord;
  const unsigned char* languageSpecificData;
  _Unwind_Ptr catchTemp;
  void* adjustedPtr;
  _Unwind_Exception unwindHeader;
};

struct CxaEhGlobals {
  CxaException* caughtExceptions;
  unsigned int uncaughtExceptions;
};

constexpr uint64_t kGnuCxxClass = 0x474e5543432b2b00;      // "GNUCC++\0"
constexpr uint64_t kGnuCxxDependent = 0x474e5543432b2b01;  // "GNUCC++\1"

const CxaException* headerOfObject(void* object) {
  // Stepping back one whole header goes from the thrown object to the header allocated right
  // before it.
  return static_cast<const CxaException*>(object) - 1;
}

}  // namespace

bool readThrownException(const _Unwind_Exception* header, ThrownException& out) {
  const uint64_t exceptionClass = header->exception_class;
  if (exceptionClass == kGnuCxxClass) {
    // The object starts right after the unwinder header, which is CxaException's last member.
    out.object = const_cast<_Unwind_Exception*>(header + 1);
    out.type = headerOfObject(out.object)->exceptionType;
    return true;
  }
  if (exceptionClass == kGnuCxxDependent) {
    // This steps back from the embedded unwinder header to the start of the dependent header.
    const auto* dependent = reinterpret_cast<const CxaDependentException*>(
        reinterpret_cast<const char*>(header) - offsetof(CxaDependentException, unwindHeader));
    out.object = dependent->primaryException;
    out.type = headerOfObject(out.object)->exceptionType;
    return true;
  }
  return false;
}

bool readCaughtException(ThrownException& out) {
  const auto* globals = reinterpret_cast<const CxaEhGlobals*>(abi::__cxa_get_globals());
  if (globals == nullptr || globals->caughtExceptions == nullptr) {
    return false;
  }
  return readThrownException(&globals->caughtExceptions->unwindHeader, out);
}

}  // namespace zl
