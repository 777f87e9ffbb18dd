// The program's own definitions of `pthread_create` and `pthread_exit`. Linked into the
// executable, they take precedence over the thread library's for every caller in the
// process (std::thread, std::async, QThread all create threads here) and forward to the
// real functions, found lazily with dlsym(RTLD_NEXT).

#include <pthread.h>

#include <atomic>

#include "reporter/capture/real_function_linux.h"
#include "reporter/threads/thread_start_wrapper.h"

namespace {

using ThreadExit = void (*)(void*);

std::atomic<zentralog::ThreadCreateFunction> g_threadCreate{nullptr};
std::atomic<ThreadExit> g_threadExit{nullptr};

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) noexcept {
  return zentralog::interceptThreadCreation(
      zentralog::realFunction(g_threadCreate, "pthread_create"),
      reinterpret_cast<uintptr_t>(__builtin_return_address(0)), thread, attributes, routine,
      argument);
}

void pthread_exit(void* value) {
  zentralog::noteThreadExit();
  zentralog::realFunction(g_threadExit, "pthread_exit")(value);
  __builtin_unreachable();
}

}  // extern "C"
