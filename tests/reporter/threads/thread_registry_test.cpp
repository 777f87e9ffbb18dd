// The thread registry fed by the interposed pthread_create: real threads, their ids,
// stack bounds and creator stacks, and what escapes their bodies.
#include "reporter/threads/thread_registry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/thread_body_guard.h"
#include "reporter/threads/thread_start_wrapper.h"

namespace zentralog {
namespace {

// A distinctive 64-bit value the creating thread keeps in its own frame. It is looked for later in
// each entry's copy of the creator's stack.
constexpr uint64_t kCreatorMarker = 0x43524541544F5221;
// Exit code of the terminate handler from prepareToTerminate, so EXPECT_EXIT can tell that exit
// from any other.
constexpr int kTerminatedCode = 42;

// Counts calls to the capture sink. It is reset in SetUp, so each test sees only its own captures.
std::atomic<int> g_captures{0};

void countCapture(const CapturedException&) {
  ++g_captures;
}

// Each test runs with countCapture as the sink and capture active, so the threads it starts are
// registered. TearDown turns both off again, so the next test starts from neither.
class ThreadRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    g_captures = 0;
    installCaptureSink(countCapture);
    setCaptureActive(true);
  }
  void TearDown() override {
    setCaptureActive(false);
    installCaptureSink(nullptr);
  }
};

using ThreadRegistryDeathTest = ThreadRegistryTest;

bool isRegistered(int32_t threadId) {
  TZentraThreadEntry entry;
  return threadRegistry().find(threadId, entry);
}

// True when the 8 bytes of `value`, in memory order, occur anywhere in `bytes`, at any alignment.
bool bytesContain(const std::byte* bytes, size_t size, uint64_t value) {
  return memmem(bytes, size, &value, sizeof value) != nullptr;
}

struct Started {
  std::atomic<int32_t> threadId{0};
  std::atomic<uintptr_t> localAddress{0};
};

TEST_F(ThreadRegistryTest, ThreadsAreRegisteredWithIdsStackBoundsAndCreatorStack) {
  constexpr int kThreads = 4;
  // The creator's frame holds the marker when the threads are created.
  volatile uint64_t marker = kCreatorMarker;
  Started started[kThreads];
  // Each worker counts down once and the main thread arrives once. The latch therefore opens only
  // after all four workers have published their id and local address.
  std::latch running(kThreads + 1);
  // Keeps the workers alive, and so still registered, while their entries are checked.
  std::latch release(1);
  std::vector<std::thread> threads;
  for (Started& s : started) {
    threads.emplace_back([&s, &running, &release] {
      int local = 0;
      s.localAddress = reinterpret_cast<uintptr_t>(&local);
      s.threadId = platform::currentThreadId();
      running.count_down();
      release.wait();
    });
  }
  running.arrive_and_wait();
  (void)marker;

  for (const Started& s : started) {
    TZentraThreadEntry entry;
    ASSERT_TRUE(threadRegistry().find(s.threadId, entry));
    EXPECT_EQ(entry.creatorThreadId, platform::currentThreadId());
    // A local of the thread's body lies within [stackLow, stackTop): the low bound is inclusive
    // and the top exclusive.
    EXPECT_LE(entry.stackLow, s.localAddress);
    EXPECT_GT(entry.stackTop, s.localAddress);
    EXPECT_NE(entry.startRoutine, nullptr);
    EXPECT_TRUE(
        bytesContain(entry.creatorStackCopy.get(), entry.creatorStackCopySize, kCreatorMarker));
    EXPECT_FALSE(entry.reported);
  }
  release.count_down();
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Once joined, every thread's entry has been removed.
  for (const Started& s : started) {
    EXPECT_FALSE(isRegistered(s.threadId));
  }
}

TEST_F(ThreadRegistryTest, ThreadAlreadyRunningRegistersItself) {
  int local = 0;
  // This thread was not started while the registry watched, so it registers itself. It gets no
  // creator (id 0) and no stack copy, but its stack bounds are still found.
  registerCurrentThread();
  TZentraThreadEntry entry;
  ASSERT_TRUE(threadRegistry().find(platform::currentThreadId(), entry));
  EXPECT_EQ(entry.creatorThreadId, 0);
  EXPECT_EQ(entry.creatorStackCopySize, 0u);
  EXPECT_LE(entry.stackLow, reinterpret_cast<uintptr_t>(&local));
  EXPECT_GT(entry.stackTop, reinterpret_cast<uintptr_t>(&local));
  // Removed by hand, so the main thread is not left registered for later tests.
  threadRegistry().remove(platform::currentThreadId());
}

// Whether a thread started while a `Scope` is alive finds itself registered.
template <typename Scope>
bool registeredWhenStartedIn() {
  std::atomic<int32_t> threadId{0};
  std::atomic<bool> registered{false};
  // The scope is built before the thread starts and ends after the join, so it covers the whole
  // creation.
  [[maybe_unused]] Scope scope;
  std::thread thread([&] {
    threadId = platform::currentThreadId();
    // The check runs inside the thread's own body, before the thread ends and its entry is
    // removed.
    registered = isRegistered(threadId);
  });
  thread.join();
  EXPECT_NE(threadId.load(), 0);
  return registered;
}

struct NoScope {};
// Turns capture off for its lifetime and back on afterwards, which restores the state SetUp left.
struct InactiveScope {
  InactiveScope() { setCaptureActive(false); }
  ~InactiveScope() { setCaptureActive(true); }
};

TEST_F(ThreadRegistryTest, OnlyApplicationThreadsStartedWhileActiveAreRegistered) {
  // Plain creation registers the thread. Creation under ScopedReporterThreadCreation, or with
  // capture inactive, does not.
  EXPECT_TRUE(registeredWhenStartedIn<NoScope>());
  EXPECT_FALSE(registeredWhenStartedIn<ScopedReporterThreadCreation>());
  EXPECT_FALSE(registeredWhenStartedIn<InactiveScope>());
}

// Creating a thread leaves the creator's pending load error for it to read. (The first
// creation of the process looks the C library's pthread_create up, which clears it.)
TEST_F(ThreadRegistryTest, CreationKeepsThePendingLoadError) {
  // Warms up the creation path before the failing dlopen. The creation after it can then keep or
  // lose the error only by its own doing.
  std::thread([] {}).join();
  // A load that must fail, which leaves an error for dlerror to return.
  ASSERT_EQ(dlopen("libzl_no_such_library.so", RTLD_NOW), nullptr);
  std::thread([] {}).join();
  const char* error = dlerror();
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::strstr(error, "libzl_no_such_library.so"), nullptr) << error;
}

// Sets `ran` when destroyed. Since pthread_exit unwinds the thread's stack, the destructor shows
// that the unwinding passed through the wrapper.
struct Cleanup {
  std::atomic<bool>& ran;
  ~Cleanup() { ran = true; }
};

TEST_F(ThreadRegistryTest, ThreadExitPassesTheWrapperUntouched) {
  std::atomic<bool> cleanupRan{false};
  std::atomic<int32_t> threadId{0};
  pthread_t thread;
  struct Arguments {
    std::atomic<bool>* cleanupRan;
    std::atomic<int32_t>* threadId;
  } arguments{&cleanupRan, &threadId};
  // Calls pthread_create directly, so the body runs under the interposed creation path without
  // std::thread.
  ASSERT_EQ(pthread_create(
                &thread, nullptr,
                [](void* raw) -> void* {
                  auto* args = static_cast<Arguments*>(raw);
                  *args->threadId = platform::currentThreadId();
                  Cleanup cleanup{*args->cleanupRan};
                  pthread_exit(reinterpret_cast<void*>(7));
                },
                &arguments),
            0);
  void* result = nullptr;
  pthread_join(thread, &result);
  // The pthread_exit value reached pthread_join, the destructor ran, nothing was captured, and the
  // entry is gone. The forced exit was treated as a normal end, not as an escaped exception.
  EXPECT_EQ(result, reinterpret_cast<void*>(7));
  EXPECT_TRUE(cleanupRan);
  EXPECT_EQ(g_captures, 0);
  EXPECT_FALSE(isRegistered(threadId));
}

// Prints each capture's origin, catch kind and mangled type name to standard error, where
// EXPECT_EXIT matches them.
void describeCapture(const CapturedException& captured) {
  std::fprintf(stderr, "captured origin %d kind %d %s\n", static_cast<int>(captured.origin),
               static_cast<int>(captured.catchKind),
               captured.type != nullptr ? captured.type->name() : "?");
}

// Runs in the death test's child. The handler exits with kTerminatedCode and no abort, and the
// printing sink replaces countCapture so the captures appear in the output.
void prepareToTerminate() {
  std::set_terminate([] {
    std::fprintf(stderr, "terminated\n");
    std::_Exit(kTerminatedCode);
  });
  installCaptureSink(describeCapture);
}

// Kept out of line so the throw happens in its own frame, inside the thread's body.
[[gnu::noinline]] void raiseInThreadBody() {
  throw std::runtime_error("escaped");
}

void escapeFromStdThread() {
  prepareToTerminate();
  std::thread(raiseInThreadBody).join();
}

void escapeFromPlainThread() {
  prepareToTerminate();
  pthread_t thread;
  pthread_create(
      &thread, nullptr,
      [](void*) -> void* {
        raiseInThreadBody();
        return nullptr;
      },
      nullptr);
  pthread_join(thread, nullptr);
}

// A body guarded again inside the thread's own guard, as a thread object's run() is.
void escapeThroughNestedGuards() {
  prepareToTerminate();
  std::thread([] {
    zlGuardedThreadBody(
        [](void*) -> void* {
          raiseInThreadBody();
          return nullptr;
        },
        nullptr);
  }).join();
}

TEST_F(ThreadRegistryDeathTest, ExceptionEscapingAThreadBodyIsReportedOnceThenTerminates) {
  // At the raise the innermost guard is the only catcher (kind 2: the stack is kept); the
  // guard then reports the escaped exception once and raises it again, past any outer
  // guard.
  const char* expected =
      "^captured origin 0 kind 2 St13runtime_error\n"
      "captured origin 1 kind 2 St13runtime_error\n"
      "terminated\n";
  // All three ways of starting a thread must give the same two captures and then terminate. The
  // nested guard must not add a third capture.
  EXPECT_EXIT(escapeFromStdThread(), testing::ExitedWithCode(kTerminatedCode), expected);
  EXPECT_EXIT(escapeFromPlainThread(), testing::ExitedWithCode(kTerminatedCode), expected);
  EXPECT_EXIT(escapeThroughNestedGuards(), testing::ExitedWithCode(kTerminatedCode), expected);
}

// Builds an entry with only its ids set; every other field keeps the default that
// TZentraThreadEntry gives it.
TZentraThreadEntry entryFor(int32_t threadId, int32_t creatorThreadId = 0) {
  TZentraThreadEntry entry;
  entry.threadId = threadId;
  entry.creatorThreadId = creatorThreadId;
  return entry;
}

TEST(CurrentThreadId, ForkedChildAsksAgain) {
  const int32_t parentId = platform::currentThreadId();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // In the child, the id must be the child's own kernel thread id, not one remembered from the
  // parent before the fork.
  if (child == 0) {
    const bool ownId = platform::currentThreadId() == static_cast<int32_t>(syscall(SYS_gettid)) &&
                       platform::currentThreadId() != parentId;
    // Uses _exit so the child runs no exit handlers or test teardown belonging to its copy of the
    // parent.
    _exit(ownId ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TZentraThreadsList, KeepsOneEntryPerThread) {
  TZentraThreadsList list;
  list.add(entryFor(10, 1));
  list.add(entryFor(11));
  // A reused id replaces the older entry.
  list.add(entryFor(10, 2));
  TZentraThreadEntry entry;
  ASSERT_TRUE(list.find(10, entry));
  EXPECT_EQ(entry.creatorThreadId, 2);
  // A priority that was never set stays INT32_MIN.
  EXPECT_EQ(entry.priority, INT32_MIN);
  // Only ids 10 and 11 are present, so there are two entries after three adds.
  EXPECT_EQ(list.snapshot().size(), 2u);

  // A thread object is found in its newest entry.
  int threadObject = 0;
  TZentraThreadEntry owned = entryFor(12);
  owned.threadObject = &threadObject;
  owned.threadClassName = "TWorker";
  list.add(owned);
  // Adds the same thread object under a second id, 13. The lookup by object returns the entry
  // added last.
  owned.threadId = 13;
  list.add(owned);
  ASSERT_TRUE(list.findByThreadObject(&threadObject, entry));
  EXPECT_EQ(entry.threadId, 13);
  EXPECT_EQ(entry.threadClassName, "TWorker");
  // A null object matches no entry.
  EXPECT_FALSE(list.findByThreadObject(nullptr, entry));
  // Dropping both leaves only ids 10 and 11 for the counts below.
  list.remove(12);
  list.remove(13);

  // setReported returns whether the id has an entry: true for 11, false for the removed 12.
  EXPECT_TRUE(list.setReported(11, true));
  ASSERT_TRUE(list.find(11, entry));
  EXPECT_TRUE(entry.reported);
  EXPECT_FALSE(list.setReported(12, true));

  list.remove(10);
  // Removing an id that is not there changes nothing, so 11 is the one entry left.
  list.remove(12);
  EXPECT_FALSE(list.find(10, entry));
  EXPECT_EQ(list.snapshot().size(), 1u);
}

TEST(TZentraThreadsList, PurgeRemovesThreadsThatEnded) {
  std::atomic<int32_t> endedId{0};
  {
    // Created under ScopedReporterThreadCreation, so the ended thread never entered the global
    // registry; its id is known only from inside its body.
    ScopedReporterThreadCreation unregistered;
    std::thread([&] { endedId = platform::currentThreadId(); }).join();
  }
  TZentraThreadsList list;
  list.add(entryFor(platform::currentThreadId()));
  list.add(entryFor(endedId));
  // purgeDead keeps the living main thread and drops the entry of the joined thread.
  list.purgeDead();
  TZentraThreadEntry entry;
  EXPECT_TRUE(list.find(platform::currentThreadId(), entry));
  EXPECT_FALSE(list.find(endedId, entry));
}

}  // namespace
}  // namespace zentralog
