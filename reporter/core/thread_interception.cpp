// The program's own definitions of `pthread_create` and `pthread_exit`. Linked into the
// executable, they take precedence over the thread library's for every caller in the
// process (std::thread, std::async, QThread all create threads here) and forward to the
// real functions, found lazily with dlsym(RTLD_NEXT).

#include <pthread.h>

#include <atomic>

#include "reporter/core/real_function.h"
#include "reporter/core/thread_start_wrapper.h"

namespace {

using ThreadExit = void (*)(void*);

std::atomic<zl::ThreadCreateFunction> g_threadCreate{nullptr};
std::atomic<ThreadExit> g_threadExit{nullptr};

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) noexcept {
  return zl::interceptThreadCreation(zl::realFunction(g_threadCreate, "pthread_create"),
                                     reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                                     thread, attributes, routine, argument);
}

void pthread_exit(void* value) {
  zl::noteThreadExit();
  zl::realFunction(g_threadExit, "pthread_exit")(value);
  __builtin_unreachable();
}

}  // extern "C"
