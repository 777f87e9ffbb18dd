// The program's own definition of the C++ library's end of a catch block. Linked into the
// executable, it sees every catch block of the process end, while the caught exception is
// still the one being handled, and forwards to the library's definition, found lazily with
// dlsym(RTLD_NEXT).
//
// This file must contain no try block: g++ declares `__cxa_end_catch` implicitly in any
// file that catches.

#include <atomic>

#include "reporter/capture/capture_sink.h"
#include "reporter/capture/real_function_linux.h"

namespace {

using EndCatch = void (*)();

std::atomic<EndCatch> g_endCatch{nullptr};

}  // namespace

extern "C" void __cxa_end_catch() {
  zentralog::announceCatchEnd();
  zentralog::realFunction(g_endCatch, "__cxa_end_catch")();
}
