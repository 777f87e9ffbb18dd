#include "reporter/threads/thread_class_hook_linux.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/exception_object.h"
#include "reporter/capture/thread_body_guard.h"
#include "reporter/hooking/hooking.h"
#include "reporter/hooking/symbol_range_linux.h"
#include "reporter/threads/thread_registry.h"
#include "reporter/threads/thread_start_wrapper.h"

namespace zentralog {

namespace {

// Where the thread class's start() lies, and which slot of the class tables holds run().
struct ThreadClassFacts {
  SymbolRange start;
  // -1 when run() was not found in the class's own table: threads are then recognised
  // but their bodies are not wrapped.
  int32_t runSlot = -1;
};

constexpr char kThreadStartName[] = "_ZN7QThread5startENS_8PriorityE";

std::optional<ThreadClassFacts> lookUpThreadClass() {
  void* start = dlsym(RTLD_DEFAULT, kThreadStartName);
  if (start == nullptr) {
    return std::nullopt;
  }
  void* run = dlsym(RTLD_DEFAULT, "_ZN7QThread3runEv");
  void* table = dlsym(RTLD_DEFAULT, "_ZTV7QThread");
  ThreadClassFacts facts;
  facts.start = symbolRangeOf(start);
  if (run == nullptr || table == nullptr || facts.start.start == facts.start.end) {
    return std::nullopt;
  }
  // The table's symbol covers the offset to the top and the type information before the
  // slots; its address point (where an object's table pointer points) is after them.
  constexpr size_t kHeaderSlots = 2;
  const auto* slots = static_cast<void* const*>(table);
  const SymbolRange tableRange = symbolRangeOf(table);
  const size_t count = (tableRange.end - tableRange.start) / sizeof(void*);
  for (size_t i = kHeaderSlots; i < count; ++i) {
    if (slots[i] == run) {
      facts.runSlot = static_cast<int32_t>(i - kHeaderSlots);
      break;
    }
  }
  return facts;
}

// Whether the call returning to `caller` lies in the thread class's start(). Asks the
// loader nothing that touches the calling thread's pending dlerror text.
bool isCalledFromThreadStart(uintptr_t caller) {
  Dl_info info;
  // The byte before the return address belongs to the call, even when it is start()'s last.
  return dladdr(reinterpret_cast<void*>(caller - 1), &info) != 0 && info.dli_sname != nullptr &&
         std::strcmp(info.dli_sname, kThreadStartName) == 0;
}

// The facts, looked up at each call from the thread class's start() until they are found,
// then kept; null before then. A failed dlsym would replace the creator's pending dlerror
// text, so nothing is looked up for a call from elsewhere.
const ThreadClassFacts* threadClassFacts(uintptr_t caller) {
  static std::atomic<const ThreadClassFacts*> known{nullptr};
  if (const ThreadClassFacts* facts = known.load(std::memory_order_acquire)) {
    return facts;
  }
  if (!isCalledFromThreadStart(caller)) {
    return nullptr;
  }
  const std::optional<ThreadClassFacts> found = lookUpThreadClass();
  if (!found) {
    return nullptr;
  }
  const ThreadClassFacts* facts = new ThreadClassFacts(*found);
  const ThreadClassFacts* expected = nullptr;
  if (known.compare_exchange_strong(expected, facts, std::memory_order_acq_rel)) {
    return facts;
  }
  delete facts;
  return expected;
}

// A class whose run() slot holds the body wrapper, and what the slot held before.
struct HookedClass {
  void** table = nullptr;
  ThreadBody previousBody = nullptr;
};

struct HookedClasses {
  std::mutex lock;
  std::vector<HookedClass> classes;
};

// Never destroyed: thread bodies may still run during the program's static destruction.
HookedClasses& hookedClasses() {
  static HookedClasses* const classes = new HookedClasses;
  return *classes;
}

// The previous run() recorded for `table`, or null. Called under the lock.
ThreadBody recordedBody(const HookedClasses& hooked, void* const* table) {
  for (const HookedClass& entry : hooked.classes) {
    if (entry.table == table) {
      return entry.previousBody;
    }
  }
  return nullptr;
}

ThreadBody knownPreviousBody(void* const* table) {
  HookedClasses& hooked = hookedClasses();
  const std::lock_guard guard(hooked.lock);
  return recordedBody(hooked, table);
}

// The run() of the class of `table` from before the body wrapper, hooking it the first
// time; null when the slot cannot be written.
ThreadBody hookClassBody(void** table, int32_t runSlot) {
  HookedClasses& hooked = hookedClasses();
  const std::lock_guard guard(hooked.lock);
  if (const ThreadBody previous = recordedBody(hooked, table)) {
    return previous;
  }
  void* previous = HookVirtualSlot(table, runSlot, reinterpret_cast<void*>(&zlThreadBodyWrapper));
  if (previous == nullptr) {
    return nullptr;
  }
  const auto body = reinterpret_cast<ThreadBody>(previous);
  hooked.classes.push_back({table, body});
  return body;
}

void** classTable(void* threadObject) {
  return *static_cast<void***>(threadObject);
}

// One call of a previous run(), in the form of a thread start routine.
struct BodyCall {
  ThreadBody body;
  void* threadObject;
};

void* runBody(void* call) {
  const auto& body = *static_cast<const BodyCall*>(call);
  body.body(body.threadObject);
  return nullptr;
}

}  // namespace

bool takeThreadClassStart(uintptr_t caller, void* argument, ThreadClassStart& start) {
  const ThreadClassFacts* facts = threadClassFacts(caller);
  // A return address lies after its call: inside start(), or just past its last byte.
  if (facts == nullptr || argument == nullptr || caller <= facts->start.start ||
      caller > facts->start.end) {
    return false;
  }
  void** table = classTable(argument);
  // The type information of the object's dynamic type sits just before the address point.
  const auto* type = static_cast<const std::type_info*>(table[-1]);
  start.threadObject = argument;
  start.className = ExceptionObject{argument, type}.className();
  start.previousBody = facts->runSlot < 0 ? nullptr : hookClassBody(table, facts->runSlot);
  return true;
}

}  // namespace zentralog

extern "C" void zlThreadBodyWrapper(void* threadObject) {
  zentralog::TZentraThreadEntry entry;
  if (zentralog::threadRegistry().findByThreadObject(threadObject, entry) &&
      entry.threadId == platform::currentThreadId() && entry.previousBody != nullptr) {
    zentralog::BodyCall call{entry.previousBody, threadObject};
    zlGuardedThreadBody(&zentralog::runBody, &call);
    return;
  }
  // Only tables hooked above hold this wrapper, so their previous run() is recorded.
  const zentralog::ThreadBody previous =
      zentralog::knownPreviousBody(zentralog::classTable(threadObject));
  if (previous == nullptr) {
    std::abort();
  }
  previous(threadObject);
}
