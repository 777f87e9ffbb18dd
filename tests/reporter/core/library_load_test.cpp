// Libraries opened after start-up, with RTLD_DEEPBIND even: their raises, threads and loads
// pass the program's interceptions, and their registered result-code sections are
// boundaries.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "reporter/core/capture_activity.h"
#include "reporter/core/capture_sink.h"
#include "reporter/core/result_code_boundaries.h"
#include "reporter/core/result_code_sections.h"
#include "reporter/core/thread_identity_linux.h"
#include "reporter/core/thread_registry.h"

namespace zl {
namespace {

using RaiseFunction = void (*)();
using RunThreadFunction = bool (*)(void (*)());
using OpenFunction = void* (*)(const char*);
using ReturnCodeFunction = int (*)(char*, size_t);

// The terminate handler exits with this code, which tells the death test that std::terminate was
// reached.
constexpr int kTerminatedCode = 42;
constexpr char kNeighbour[] = "libzl_test_neighbour_library.so";

// These are atomic because captures can be recorded on threads other than the test's own.
std::atomic<int> g_captures{0};
std::atomic<CatchKind> g_lastCatchKind{CatchKind::kOrdinary};

void recordCapture(const CapturedException& captured) {
  ++g_captures;
  g_lastCatchKind = captured.catchKind;
}

template <typename Function>
Function fixtureFunction(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

// `binding` is RTLD_NOW or RTLD_LAZY.
void* openFixture(int binding = RTLD_NOW) {
  // RTLD_DEEPBIND makes the library resolve its own symbols before the program's, so the program's
  // interceptions must still work around that. RTLD_LOCAL keeps its symbols out of later lookups.
  void* library = dlopen(LOADED_LIBRARY_FIXTURE, binding | RTLD_LOCAL | RTLD_DEEPBIND);
  // EXPECT rather than ASSERT, because this helper returns a value; on failure the null handle
  // reaches the caller.
  EXPECT_NE(library, nullptr) << dlerror();
  return library;
}

class LibraryLoadTest : public testing::Test {
 protected:
  // The counter is reset and the sink installed before capture is switched on. TearDown undoes the
  // steps in reverse order.
  void SetUp() override {
    g_captures = 0;
    installCaptureSink(recordCapture);
    setCaptureActive(true);
  }
  void TearDown() override {
    setCaptureActive(false);
    installCaptureSink(nullptr);
  }
};

// With lazy binding the slots of a library opened now still lead to its own stubs.
class DeepBoundLibraryTest : public LibraryLoadTest, public testing::WithParamInterface<int> {};

using DeepBoundLibraryDeathTest = DeepBoundLibraryTest;

// Each deep-bound test runs once per binding mode, and the name lambda gives the runs the suffixes
// Now and Lazy.
INSTANTIATE_TEST_SUITE_P(Binding, DeepBoundLibraryTest, testing::Values(RTLD_NOW, RTLD_LAZY),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == RTLD_NOW ? "Now" : "Lazy";
                         });
INSTANTIATE_TEST_SUITE_P(Binding, DeepBoundLibraryDeathTest, testing::Values(RTLD_NOW, RTLD_LAZY),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == RTLD_NOW ? "Now" : "Lazy";
                         });

std::string symbolAt(uintptr_t address) {
  Dl_info info;
  // dladdr returns 0 when no loaded object holds the address, and dli_sname is null when no symbol
  // covers it. Both cases print "?".
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
    return "?";
  }
  return info.dli_sname;
}

void describeCapture(const CapturedException& captured) {
  // The death test matches this line on stderr. "registers 1" means the capture carried a non-null
  // context.
  std::fprintf(stderr, "captured in %s with registers %d\n", symbolAt(captured.address).c_str(),
               captured.context != nullptr);
}

// Because the function is noexcept, an exception leaving raise() goes straight to std::terminate
// with no handler above it.
[[gnu::noinline]] void raiseOutsideAnyHandler(RaiseFunction raise) noexcept {
  raise();
}

TEST_P(DeepBoundLibraryDeathTest, UncaughtRaiseIsSeenAtItsThrowSite) {
  // The capture must resolve to zlFixtureRaise, the throw site inside the library, not to this
  // program's code, and it must have registers.
  EXPECT_EXIT(
      {
        std::set_terminate([] { std::_Exit(kTerminatedCode); });
        installCaptureSink(describeCapture);
        raiseOutsideAnyHandler(
            fixtureFunction<RaiseFunction>(openFixture(GetParam()), "zlFixtureRaise"));
      },
      testing::ExitedWithCode(kTerminatedCode), "captured in zlFixtureRaise with registers 1");
}

// The fixture's thread sets this flag; it is read after runThread has returned true.
std::atomic<bool> g_threadRegistered{false};

TEST_P(DeepBoundLibraryTest, ThreadItStartsIsRegistered) {
  const auto runThread =
      fixtureFunction<RunThreadFunction>(openFixture(GetParam()), "zlFixtureRunThread");
  // The lambda captures nothing, so it converts to the plain function pointer the fixture takes.
  ASSERT_TRUE(runThread([] {
    TZentraThreadEntry entry;
    // find reports whether the running thread's id is in the registry; the entry it fills is not
    // used here.
    g_threadRegistered = threadRegistry().find(currentThreadId(), entry);
  }));
  EXPECT_TRUE(g_threadRegistered);
}

TEST_F(LibraryLoadTest, LibraryFindsItsNeighbourOnItsOwnSearchPath) {
  // The program's own search path does not hold the neighbour's folder.
  ASSERT_EQ(dlopen(kNeighbour, RTLD_NOW), nullptr);
  const auto open = fixtureFunction<OpenFunction>(openFixture(), "zlFixtureOpen");
  // The same name that failed above loads when the call is made from inside the library.
  void* neighbour = open(kNeighbour);
  ASSERT_NE(neighbour, nullptr) << dlerror();
  EXPECT_NE(dlsym(neighbour, "zlNeighbourAnswer"), nullptr);
}

TEST_F(LibraryLoadTest, LoadErrorsAreTheCallersOwn) {
  // A load that fails must leave dlerror's message naming the missing library.
  EXPECT_EQ(dlopen("libzl_no_such_library.so", RTLD_NOW), nullptr);
  const char* error = dlerror();
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::strstr(error, "libzl_no_such_library.so"), nullptr);
  // The attaching after a load that succeeds leaves no error behind.
  openFixture();
  EXPECT_EQ(dlerror(), nullptr);
}

// The fixture's entry point swallows a raise into a result code: reported at the raise
// with catch kind 1.
void expectSwallowedRaiseIsReported(void* library) {
  // The buffer starts zeroed. The function must return 1 and write the raise's message into it.
  char text[64] = {};
  EXPECT_EQ(fixtureFunction<ReturnCodeFunction>(library, "zlFixtureReturnCode")(text, sizeof text),
            1);
  EXPECT_STREQ(text, "raised by a library");
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(g_lastCatchKind, CatchKind::kSafecall);
}

TEST_F(LibraryLoadTest, RegisteredSectionOfALibraryLoadedLaterIsABoundary) {
  // Registering before the library is loaded finds 0 sections, yet the boundary still holds once
  // the library arrives.
  EXPECT_EQ(zentralog::registerResultCodeSection("zl_fixture_boundary"), 0U);
  expectSwallowedRaiseIsReported(openFixture());
}

TEST_F(LibraryLoadTest, RegisteredSectionOfALoadedLibraryIsABoundary) {
  void* library = openFixture();
  // With the library already loaded, registration finds its one section.
  EXPECT_EQ(zentralog::registerResultCodeSection("zl_fixture_boundary"), 1U);
  expectSwallowedRaiseIsReported(library);
}

TEST_F(LibraryLoadTest, BoundaryOfAnUnloadedLibraryIsRemovedAtTheNextLoad) {
  zentralog::registerResultCodeSection("zl_fixture_boundary");
  void* library = openFixture();
  // The fixture's entry point lies inside the registered section, so it counts as a boundary while
  // the library is loaded.
  const auto entry = reinterpret_cast<uintptr_t>(dlsym(library, "zlFixtureReturnCode"));
  ASSERT_TRUE(isResultCodeBoundary(entry));
  ASSERT_EQ(dlclose(library), 0);
  Dl_info info;
  // dladdr failing on the old address shows the library was really unmapped, not kept alive by
  // another reference.
  ASSERT_EQ(dladdr(reinterpret_cast<void*>(entry), &info), 0) << "still loaded";
  // Loading any unrelated library is enough to trigger removal of the unloaded library's boundary.
  ASSERT_NE(dlopen("libm.so.6", RTLD_NOW), nullptr);
  EXPECT_FALSE(isResultCodeBoundary(entry));
  // Loaded again, it is a boundary again.
  expectSwallowedRaiseIsReported(openFixture());
}

}  // namespace
}  // namespace zl
