#include "reporter/capture/thrown_exception.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstring>
#include <exception>

namespace zentralog {

namespace {

// The C++ runtime's exception header, which sits right before the unwinder header it
// embeds (the Itanium C++ ABI layout as libstdc++ builds it). A dependent exception (the
// copy `std::rethrow_exception` raises) has the same layout, with the primary object in
// place of the type.
struct CxaException {
  void* typeOrPrimaryObject;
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

struct CxaEhGlobals {
  CxaException* caughtExceptions;
  unsigned int uncaughtExceptions;
};

constexpr uint64_t kGnuCxxClass = 0x474e5543432b2b00;      // "GNUCC++\0"
constexpr uint64_t kGnuCxxDependent = 0x474e5543432b2b01;  // "GNUCC++\1"

const CxaException* headerOfHeader(const _Unwind_Exception* header) {
  return reinterpret_cast<const CxaException*>(reinterpret_cast<const char*>(header) -
                                               offsetof(CxaException, unwindHeader));
}

const std::type_info* typeOfObject(void* object) {
  return static_cast<const std::type_info*>(
      (static_cast<const CxaException*>(object) - 1)->typeOrPrimaryObject);
}

const CxaException* innermostCaught() {
  const auto* globals = reinterpret_cast<const CxaEhGlobals*>(abi::__cxa_get_globals());
  return globals != nullptr ? globals->caughtExceptions : nullptr;
}

}  // namespace

bool readThrownException(const _Unwind_Exception* header, ThrownException& out) {
  const uint64_t exceptionClass = header->exception_class;
  if (exceptionClass == kGnuCxxClass) {
    out.object = const_cast<_Unwind_Exception*>(header + 1);
  } else if (exceptionClass == kGnuCxxDependent) {
    out.object = headerOfHeader(header)->typeOrPrimaryObject;
  } else {
    return false;
  }
  out.type = typeOfObject(out.object);
  return true;
}

bool readCaughtException(ThrownException& out) {
  const CxaException* caught = innermostCaught();
  return caught != nullptr && readThrownException(&caught->unwindHeader, out);
}

bool isCaughtExceptionRethrown() {
  // The library's rethrow negates the handler count of a C++ exception until its catch
  // blocks have ended.
  const CxaException* caught = innermostCaught();
  if (caught == nullptr) {
    return false;
  }
  const uint64_t exceptionClass = caught->unwindHeader.exception_class;
  return (exceptionClass == kGnuCxxClass || exceptionClass == kGnuCxxDependent) &&
         caught->handlerCount < 0;
}

}  // namespace zentralog
