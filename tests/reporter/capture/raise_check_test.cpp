// The raise-time check with the interposed raises linked in: what the application
// catches stays quiet, what nobody catches reaches the sink at the raise.
#include "reporter/capture/raise_check.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/handler_frames.h"
#include "reporter/capture/process_phases.h"
#include "reporter/capture/raise_stack_copy.h"
#include "reporter/capture/result_code_boundaries.h"
#include "tests/reporter/capture/c_frames_fixture.h"

namespace zentralog {

class EAbort : public std::exception {};
class ESilentCancel : public EAbort {};

constexpr uint64_t kStackMarker = 0x5A4C4D41524B4552;

// Raising functions with external names, so that dladdr can name a raise site.
[[gnu::noinline]] void raiseRuntimeError() {
  // A value the raise stack copy must hold: it lives in the raising frame.
  volatile uint64_t marker = kStackMarker;
  (void)marker;
  throw std::runtime_error("raised");
}
[[gnu::noinline]] void rethrowCurrent() {
  throw;
}
volatile size_t g_index = 1;
[[gnu::noinline]] int readPastTheEnd() {
  const std::vector<int> empty;
  return empty.at(g_index);
}

// An entry point that turns exceptions into result codes, in a section of its own as a
// driver library's C interface is.
[[gnu::noinline, gnu::section("zl_test_boundary")]] int callReturningCode() {
  try {
    raiseRuntimeError();
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace zentralog

// The linker's bounds of the section above.
extern "C" char __start_zl_test_boundary[];
extern "C" char __stop_zl_test_boundary[];

namespace zentralog {

namespace {

constexpr int kTerminatedCode = 42;

std::atomic<int> g_captures{0};

std::string symbolAt(uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
    return "?";
  }
  return info.dli_sname;
}

bool raiseStackCopyHoldsMarker() {
  static std::byte copy[RaiseStackCopy::kCapacity];
  const RaiseStackCopyInfo info = raiseStackCopy().read(copy);
  const uint64_t marker = kStackMarker;
  return memmem(copy, info.size, &marker, sizeof marker) != nullptr;
}

void countCapture(const CapturedException&) {
  ++g_captures;
}

// Describes the capture on stderr, for the parent of a death test to match.
void describeCapture(const CapturedException& captured) {
  // Bit 1 of the flags is always set, and user code runs with interrupts enabled (bit 9):
  // flags read from the raising code have both.
  constexpr uint64_t kFlagsAlwaysSet = 0x202;
  const bool contextMatches = captured.context != nullptr &&
                              captured.context->rip == captured.address &&
                              (captured.context->rflags & kFlagsAlwaysSet) == kFlagsAlwaysSet;
  std::fprintf(stderr, "captured %s in %s call %d kind %d context %d marker %d\n",
               captured.type != nullptr ? captured.type->name() : "?",
               symbolAt(captured.address).c_str(), captured.returnAddress,
               static_cast<int>(captured.catchKind), contextMatches, raiseStackCopyHoldsMarker());
}

// Runs `raise` with capture on and the sink describing what arrives; the process ends
// with kTerminatedCode when std::terminate is reached.
template <typename Raise>
void raiseUncaught(Raise raise) {
  std::set_terminate([] {
    std::fprintf(stderr, "terminated\n");
    std::_Exit(kTerminatedCode);
  });
  installCaptureSink(describeCapture);
  setCaptureActive(true);
  raise();
}

[[gnu::noinline]] void outsideAnyHandler() noexcept {
  raiseRuntimeError();
}

[[gnu::noinline]] void readPastTheEndOutsideAnyHandler() noexcept {
  readPastTheEnd();
}

[[gnu::noinline]] void rethrowOutsideAnyHandler() noexcept {
  try {
    raiseRuntimeError();
  } catch (...) {
    rethrowCurrent();
  }
}

[[gnu::noinline]] void rethrowPointerOutsideAnyHandler() noexcept {
  std::exception_ptr pending;
  try {
    raiseRuntimeError();
  } catch (...) {
    pending = std::current_exception();
  }
  std::rethrow_exception(pending);
}

class RaiseCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    g_captures = 0;
    verdictCache().clear();
    installCaptureSink(countCapture);
    setCaptureActive(true);
  }
  void TearDown() override {
    setCaptureActive(false);
    installCaptureSink(nullptr);
  }
};

using RaiseCheckDeathTest = RaiseCheckTest;

TEST_F(RaiseCheckTest, CaughtExceptionsReachNoSink) {
  const uint64_t walksBefore = handlerJudgements();
  try {
    raiseRuntimeError();
  } catch (const std::runtime_error&) {
  }
  try {
    raiseRuntimeError();
  } catch (...) {
  }
  try {
    try {
      raiseRuntimeError();
    } catch (const std::logic_error&) {
      ADD_FAILURE() << "wrong clause";
    }
  } catch (const std::exception&) {
  }
  try {
    try {
      raiseRuntimeError();
    } catch (...) {
      rethrowCurrent();
    }
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(g_captures, 0);
  EXPECT_GT(handlerJudgements(), walksBefore);
  // The rethrow was the last raise.
  const LastRaised last = lastRaised();
  EXPECT_TRUE(last.returnAddress);
  EXPECT_EQ(symbolAt(last.address), "_ZN9zentralog14rethrowCurrentEv");
  // The raising frame lay below this one on this thread's stack.
  const CaptureThreadState& state = currentCaptureThreadState();
  EXPECT_LT(state.raiseFramePosition, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  EXPECT_GE(state.raiseFramePosition, state.stackLow);
}

TEST_F(RaiseCheckDeathTest, UncaughtExceptionIsCapturedAtTheRaise) {
  // Every form of raise passes the unwinder raise; the library raises also give the
  // throw site with its registers.
  const struct {
    const char* name;
    void (*raise)();
    const char* expected;
  } cases[] = {
      {"throw", outsideAnyHandler,
       "captured St13runtime_error in _ZN9zentralog17raiseRuntimeErrorEv call 1 kind 0 "
       "context 1 marker 1\nterminated"},
      {"throw;", rethrowOutsideAnyHandler,
       "captured St13runtime_error in _ZN9zentralog14rethrowCurrentEv call 1 kind 0 "
       "context 1"},
      {"raised inside the runtime library", readPastTheEndOutsideAnyHandler,
       "captured St12out_of_range in _ZN9zentralog14readPastTheEndEv call 1 kind 0 context 1"},
      {"std::rethrow_exception", rethrowPointerOutsideAnyHandler,
       "captured St13runtime_error in .* call 1 kind 0 context 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(raiseUncaught(c.raise), testing::ExitedWithCode(kTerminatedCode), c.expected);
  }
}

[[gnu::noinline]] void raiseAbort() {
  throw ESilentCancel();
}
[[gnu::noinline]] void raiseAbortOutsideAnyHandler() noexcept {
  raiseAbort();
}

TEST_F(RaiseCheckDeathTest, AbortDescendantsAreNeverCaptured) {
  EXPECT_EXIT(raiseUncaught(raiseAbortOutsideAnyHandler), testing::ExitedWithCode(kTerminatedCode),
              "^terminated");
}

TEST_F(RaiseCheckTest, AbortDescendantsAndOthersRaisedInTurnAreEachTakenForWhatTheyAre) {
  // An "EAbort" descendant is passed over before any verdict is sought; another exception
  // is judged, the cache being empty.
  const struct {
    void (*raise)();
    uint64_t judged;
  } steps[] = {{raiseAbort, 0}, {raiseRuntimeError, 1}, {raiseAbort, 0}, {raiseRuntimeError, 1}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    verdictCache().clear();
    const uint64_t before = handlerJudgements();
    try {
      steps[i].raise();
    } catch (const std::exception&) {
    }
    EXPECT_EQ(handlerJudgements() - before, steps[i].judged);
  }
}

TEST_F(RaiseCheckTest, ThreadsRaisingAtOnceKeepTheirOwnExceptions) {
  constexpr int kThreads = 8;
  constexpr int kRaises = 200;
  std::atomic<int> wrong{0};
  std::atomic<int> caught{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong, &caught] {
      const std::string mine = "thread " + std::to_string(t);
      for (int i = 0; i < kRaises; ++i) {
        try {
          throw std::runtime_error(mine);
        } catch (const std::runtime_error& error) {
          wrong += mine != error.what();
          ++caught;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(caught, kThreads * kRaises);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(g_captures, 0);
}

CatchKind g_lastCatchKind = CatchKind::kOrdinary;

TEST_F(RaiseCheckTest, ExceptionSwallowedIntoAResultCodeIsCapturedWithKindOne) {
  ASSERT_TRUE(addResultCodeBoundary(reinterpret_cast<uintptr_t>(__start_zl_test_boundary),
                                    reinterpret_cast<uintptr_t>(__stop_zl_test_boundary)));
  installCaptureSink([](const CapturedException& captured) {
    ++g_captures;
    g_lastCatchKind = captured.catchKind;
  });
  EXPECT_EQ(callReturningCode(), 1);
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(g_lastCatchKind, CatchKind::kSafecall);
}

// The verdict of a swallowed raise comes while the unwinder still searches for its
// handler: a sink that raises and catches on its own meanwhile must leave that search, and
// its own raise, alone.
TEST_F(RaiseCheckTest, SinkRaisingWhileTheRaiseIsJudgedLeavesBothRaisesAlone) {
  ASSERT_TRUE(addResultCodeBoundary(reinterpret_cast<uintptr_t>(__start_zl_test_boundary),
                                    reinterpret_cast<uintptr_t>(__stop_zl_test_boundary)));
  installCaptureSink([](const CapturedException& captured) {
    ++g_captures;
    g_lastCatchKind = captured.catchKind;
    try {
      raiseRuntimeError();
    } catch (const std::runtime_error&) {
    }
  });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "judged by the search" : "cached verdict");
    g_captures = 0;
    EXPECT_EQ(callReturningCode(), 1);
    EXPECT_EQ(g_captures, 1);
    EXPECT_EQ(g_lastCatchKind, CatchKind::kSafecall);
  }
}

TEST_F(RaiseCheckTest, InactiveCaptureOnlyForwards) {
  setCaptureActive(false);
  const uint64_t walksBefore = handlerJudgements();
  try {
    raiseRuntimeError();
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(handlerJudgements(), walksBefore);
}

// Judges a thrown object from inside the frames that call this, as a raise there would be.
HandlerVerdict judgeHere(const std::exception& thrown) {
  const ThrownException described{const_cast<std::exception*>(&thrown), &typeid(thrown)};
  verdictCache().clear();
  return IsHandledByApplication(described, reinterpret_cast<uintptr_t>(&thrown), 0);
}

[[gnu::noinline]] HandlerVerdict judgeInCatchByClass(const std::exception& thrown) {
  HandlerVerdict verdict;
  try {
    verdict = judgeHere(thrown);
  } catch (const std::runtime_error&) {
    verdict.catchingFrames = 999;
  }
  return verdict;
}

[[gnu::noinline]] HandlerVerdict judgeInCatchAll(const std::exception& thrown) {
  HandlerVerdict verdict;
  try {
    verdict = judgeHere(thrown);
  } catch (...) {
    verdict.catchingFrames = 999;
  }
  return verdict;
}

[[gnu::noinline]] HandlerVerdict judgeInNoexcept(const std::exception& thrown) noexcept {
  return judgeHere(thrown);
}

[[gnu::noinline]] HandlerVerdict judgeInMismatchInsideNoexcept(
    const std::exception& thrown) noexcept {
  HandlerVerdict verdict;
  try {
    verdict = judgeHere(thrown);
  } catch (const std::logic_error&) {
    verdict.catchingFrames = 999;
  }
  return verdict;
}

[[gnu::noinline]] HandlerVerdict judgeInMismatchInsideCatchByClass(const std::exception& thrown) {
  HandlerVerdict verdict;
  try {
    verdict = judgeInCatchByClass(thrown);
  } catch (const std::logic_error&) {
    verdict.catchingFrames = 999;
  }
  return verdict;
}

// Judges from inside a C frame whose table has no entry for the call, below a C++
// catch-all: the C personality lets the exception pass to the catch.
[[gnu::noinline]] HandlerVerdict judgeThroughCFrame(const std::exception& thrown) {
  struct Call {
    const std::exception* thrown;
    HandlerVerdict verdict;
  } call{&thrown, {}};
  try {
    callOutsideCleanupScope(
        [](void* raw) {
          auto* c = static_cast<Call*>(raw);
          c->verdict = judgeHere(*c->thrown);
        },
        &call, [](int* value) { *value = 1; });
  } catch (...) {
    call.verdict.catchingFrames = 999;
  }
  return call.verdict;
}

TEST(IsHandledByApplication, JudgesTheFramesAboveTheRaise) {
  const std::range_error rangeError("thrown");
  const std::logic_error logicError("thrown");
  const struct {
    const char* name;
    HandlerVerdict (*judge)(const std::exception&);
    const std::exception& thrown;
    bool handled;
    HandlerFrameKind firstKind;
  } cases[] = {
      {"catch by base class", judgeInCatchByClass, rangeError, true,
       HandlerFrameKind::kCatchByClass},
      {"catch all", judgeInCatchAll, logicError, true, HandlerFrameKind::kCatchAll},
      {"noexcept frame first", judgeInNoexcept, rangeError, false, HandlerFrameKind::kNone},
      {"matching clause around a non-matching one", judgeInMismatchInsideCatchByClass, logicError,
       true, HandlerFrameKind::kCatchByClass},
      {"C frame without an entry for the call", judgeThroughCFrame, rangeError, true,
       HandlerFrameKind::kCatchAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HandlerVerdict verdict = c.judge(c.thrown);
    EXPECT_EQ(verdict.handled, c.handled);
    EXPECT_EQ(verdict.firstKind, c.firstKind);
    EXPECT_EQ(verdict.catchKind, CatchKind::kOrdinary);
  }
}

// g++ lowers a try block inside a noexcept function to a clause chain that ends in a
// cleanup whose landing pad calls std::terminate, so the table alone says "passes" and the
// frames above decide. Such an exception is seen again by the last-chance handler.
TEST(IsHandledByApplication, NoexceptFrameWithNonMatchingTryPassesToTheFramesAbove) {
  const std::range_error rangeError("thrown");
  const HandlerVerdict verdict = judgeInMismatchInsideNoexcept(rangeError);
  EXPECT_TRUE(verdict.handled);
}

template <int kSite>
[[gnu::noinline]] void raiseFromSite() {
  throw std::runtime_error("site");
}

[[gnu::noinline]] void raiseAndCatch(void (*raise)()) {
  try {
    raise();
  } catch (const std::runtime_error&) {
  }
}

TEST_F(RaiseCheckTest, VerdictCacheSkipsTheWalkForARepeatedRaise) {
  static constexpr void (*sites[])() = {raiseFromSite<0>, raiseFromSite<1>, raiseFromSite<2>,
                                        raiseFromSite<3>, raiseFromSite<4>, raiseFromSite<5>,
                                        raiseFromSite<6>, raiseFromSite<7>, raiseFromSite<8>,
                                        raiseFromSite<9>, raiseFromSite<10>};
  // Raises in this order, all along the same call path; a walk happens only for a site
  // the cache does not hold.
  const struct {
    int site;
    uint64_t walks;
  } steps[] = {{0, 1},
               {0, 0},
               {1, 1},
               {2, 1},
               {3, 1},
               {4, 1},
               {5, 1},
               {6, 1},
               {7, 1},
               {8, 1},
               {9, 1},
               {10, 1},
               {10, 0},
               {1, 0},
               // The eleventh site pushed the first one out.
               {0, 1}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const uint64_t before = handlerJudgements();
    raiseAndCatch(sites[steps[i].site]);
    EXPECT_EQ(handlerJudgements() - before, steps[i].walks);
  }
}

[[gnu::noinline]] void raiseAndCatchDeeper(void (*raise)()) {
  raiseAndCatch(raise);
}

TEST_F(RaiseCheckTest, VerdictCacheTellsCallPathsApart) {
  raiseAndCatch(raiseFromSite<20>);
  const uint64_t walks = handlerJudgements();
  raiseAndCatchDeeper(raiseFromSite<20>);
  EXPECT_EQ(handlerJudgements(), walks + 1);
}

bool holdsWord(std::span<const std::byte> bytes, uint64_t word) {
  return memmem(bytes.data(), bytes.size(), &word, sizeof word) != nullptr;
}

// Raises `raises` times from one call site, the raises after the first with their verdict
// cached, and reads the raise stack copy into `out` in each catch block: on this thread, or
// on another one while the catching frame waits. What the last read gave.
[[gnu::noipa]] RaiseStackCopyInfo readCopyWhileCaught(int raises, std::span<std::byte> out,
                                                      bool fromAnotherThread) {
  RaiseStackCopyInfo info;
  for (int i = 0; i < raises; ++i) {
    try {
      raiseRuntimeError();
    } catch (const std::runtime_error&) {
      if (fromAnotherThread) {
        std::thread([&info, out] { info = raiseStackCopy().read(out); }).join();
      } else {
        info = raiseStackCopy().read(out);
      }
    }
  }
  return info;
}

// The frames from the catching one up are not copied at a raise with a cached verdict:
// they are still in place when the handler reads the copy, and only then.
TEST_F(RaiseCheckTest, RaiseStackCopyReadInTheHandlerHoldsTheStackUpToItsTop) {
  static std::byte copy[RaiseStackCopy::kCapacity];
  // Held by this frame, above the catching one.
  const auto aboveTheHandler = reinterpret_cast<uint64_t>(__builtin_return_address(0));
  const uintptr_t stackTop = currentCaptureThreadState().stackTop;
  for (const int raises : {1, 2}) {
    SCOPED_TRACE(raises == 1 ? "judged by the search" : "cached verdict");
    verdictCache().clear();
    const uint64_t before = handlerJudgements();
    const RaiseStackCopyInfo info = readCopyWhileCaught(raises, copy, false);
    ASSERT_EQ(handlerJudgements() - before, 1U);
    EXPECT_EQ(info.size, std::min(stackTop - info.stackAddress, RaiseStackCopy::kCapacity));
    EXPECT_TRUE(holdsWord(std::span(copy, info.size), kStackMarker));
    EXPECT_TRUE(holdsWord(std::span(copy, info.size), aboveTheHandler));
  }
  // Elsewhere the stack above the catching frame is not the raise's: only what was
  // copied at the raise is read, the unwound frames with the raising one.
  const RaiseStackCopyInfo fromAnotherThread = readCopyWhileCaught(2, copy, true);
  const RaiseStackCopyInfo afterTheHandler = raiseStackCopy().read(copy);
  for (const RaiseStackCopyInfo& info : {fromAnotherThread, afterTheHandler}) {
    EXPECT_LT(info.size, stackTop - info.stackAddress);
    EXPECT_TRUE(holdsWord(std::span(copy, info.size), kStackMarker));
    EXPECT_FALSE(holdsWord(std::span(copy, info.size), aboveTheHandler));
  }
}

[[gnu::noinline]] void raiseAndCatchInTwoFrames(void (*raise)()) {
  try {
    raiseAndCatch(raise);
  } catch (...) {
    ADD_FAILURE() << "the inner frame catches";
  }
}

// Runs `run` below a frame that ends the walk, as nothing catches above a static
// initialiser: the test framework's own handlers would be counted otherwise.
[[gnu::noinline]] void runBelowNoexcept(void (*run)(void (*)()), void (*raise)()) noexcept {
  run(raise);
}

TEST_F(RaiseCheckTest, StartingUpOrShuttingDownOneCatchingFrameIsNotEnough) {
  // In this order, each raise from the same site along the same call path: the verdict of
  // one phase is never handed to a raise of the other.
  const struct {
    const char* name;
    ProcessPhase phase;
    void (*run)(void (*)());
    int captures;
  } steps[] = {
      {"starting up, one frame", ProcessPhase::kInitialisation, raiseAndCatch, 1},
      {"starting up, two frames", ProcessPhase::kInitialisation, raiseAndCatchInTwoFrames, 0},
      {"in main, one frame", ProcessPhase::kMain, raiseAndCatch, 0},
      {"shutting down, one frame", ProcessPhase::kFinalisation, raiseAndCatch, 1},
      {"shutting down, two frames", ProcessPhase::kFinalisation, raiseAndCatchInTwoFrames, 0},
      {"in main again", ProcessPhase::kMain, raiseAndCatch, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    g_captures = 0;
    setProcessPhase(step.phase);
    runBelowNoexcept(step.run, raiseFromSite<30>);
    setProcessPhase(ProcessPhase::kMain);
    EXPECT_EQ(g_captures, step.captures);
  }
}

}  // namespace
}  // namespace zentralog
