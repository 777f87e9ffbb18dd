// Threads of the Qt Core thread class, met when they are created: the thread object, its
// class, and the class's run() replaced by the body wrapper. Qt is not linked: its exported
// names are looked up in the process when a thread is created.
#ifndef REPORTER_THREADS_THREAD_CLASS_HOOK_LINUX_H_
#define REPORTER_THREADS_THREAD_CLASS_HOOK_LINUX_H_

#include <cstdint>
#include <string>

namespace zentralog {

// A class's run(), called with the thread object.
using ThreadBody = void (*)(void* threadObject);

// What the creation of a thread-class thread tells about it.
struct ThreadClassStart {
  void* threadObject = nullptr;
  // The class of the object's dynamic type, without namespaces.
  std::string className;
  // The class's run() before the body wrapper took its slot; null when the slot could not
  // be written (the thread then runs its body unwrapped).
  ThreadBody previousBody = nullptr;
};

// Whether the `pthread_create` call returning to `caller` starts a thread object's thread:
// true when it comes from the thread class's start(), which hands the library's thread
// procedure the object as `argument`. Then fills `start` and, the first time the object's
// class is met, puts zlThreadBodyWrapper into the run() slot of the class's table (kept
// until the hooking lists are finalised). False, with `start` untouched, for every other
// thread and while the library is not loaded; a call from elsewhere leaves the caller's
// pending dlerror text alone. Locks and allocates; not signal-safe.
bool takeThreadClassStart(uintptr_t caller, void* argument, ThreadClassStart& start);

}  // namespace zentralog

// The run() the thread-class tables hold once hooked. On the registered thread of
// `threadObject` it runs the previous run() through zlGuardedThreadBody, so an exception
// escaping the body is reported once and raised again; called on any other thread (run()
// called directly, a thread started while capture was inactive) it only calls the previous
// run().
extern "C" void zlThreadBodyWrapper(void* threadObject);

#endif  // REPORTER_THREADS_THREAD_CLASS_HOOK_LINUX_H_
