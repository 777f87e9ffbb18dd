// Finding the thrown object and its type behind an unwinder exception header.
#ifndef REPORTER_CAPTURE_THROWN_EXCEPTION_H_
#define REPORTER_CAPTURE_THROWN_EXCEPTION_H_

#include <unwind.h>

#include <typeinfo>

namespace zentralog {

struct ThrownException {
  void* object = nullptr;
  const std::type_info* type = nullptr;
};

// The object and type of the C++ exception `header` belongs to, following a dependent
// exception (`std::rethrow_exception`) to its primary. False for a foreign exception.
// Signal-safe.
bool readThrownException(const _Unwind_Exception* header, ThrownException& out);

// The exception the calling thread is handling (the innermost active catch), or false
// when there is none or it is foreign.
bool readCaughtException(ThrownException& out);

// Whether the exception the calling thread is handling is being raised again (`throw;`):
// its catch blocks then end while it goes on to the handlers above.
bool isCaughtExceptionRethrown();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_THROWN_EXCEPTION_H_
