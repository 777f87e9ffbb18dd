// A library that test programs open with dlopen: it raises, starts a thread, opens a
// library of its own folder and has an entry point that turns exceptions into result
// codes, in a section of its own.
#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>

extern "C" {

[[gnu::noinline]] void zlFixtureRaise() {
  throw std::runtime_error("raised by a library");
}

// Runs `body` on a thread the library starts itself; false when none could be started.
bool zlFixtureRunThread(void (*body)()) {
  pthread_t thread;
  auto start = [](void* argument) -> void* {
    reinterpret_cast<void (*)()>(argument)();
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, start, reinterpret_cast<void*>(body)) != 0) {
    return false;
  }
  return pthread_join(thread, nullptr) == 0;
}

// Opens `name` as this library's own code would: the loader searches the path of the
// code that calls it, so the call must not be a tail call that leaves this library's frame.
void* zlFixtureOpen(const char* name) {
  void* volatile library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  return library;
}

// 0, or 1 with the message of what was raised in `text`.
[[gnu::noinline, gnu::section("zl_fixture_boundary")]] int zlFixtureReturnCode(char* text,
                                                                               size_t size) {
  try {
    zlFixtureRaise();
    return 0;
  } catch (const std::exception& failure) {
    std::snprintf(text, size, "%s", failure.what());
    return 1;
  }
}

}  // extern "C"
