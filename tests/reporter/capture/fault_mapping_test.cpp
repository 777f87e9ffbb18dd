// Faults turned into exceptions: real signals from real faulting instructions.
#include "reporter/capture/fault_mapping_linux.h"

#include <dlfcn.h>
#include <fenv.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/external_exceptions.h"

namespace zentralog {

// Faulting functions with external names, so that dladdr can name a fault site.
[[gnu::noinline]] void writeThroughNull() {
  *static_cast<volatile int*>(nullptr) = 1;
}

[[gnu::noinline]] void faultOutsideAnyHandler() noexcept {
  writeThroughNull();
}

[[gnu::noinline]] void writeThrough(volatile int* target) {
  *target = 2;
}

// glibc declares memcpy noexcept, and g++ leaves calls it knows cannot throw out of the
// caller's call-site table, where the unwinder then terminates. A call through a pointer
// to a function that may throw stays in the table, as any call of unknown code does.
void* (*volatile g_copyBytes)(void*, const void*, size_t) = std::memcpy;

namespace {

constexpr int kTerminatedCode = 42;

int g_captures = 0;

void countCapture(const CapturedException&) {
  ++g_captures;
}

volatile int g_zero = 0;
volatile double g_zeroDouble = 0.0;

void divideByZero() {
  g_zero = 10 / g_zero;
}
void readNonCanonicalAddress() {
  g_zero = *reinterpret_cast<volatile int*>(0x8000000000000000);
}
void writeReadOnlyMemory() {
  // A page the compiler cannot see into, so it cannot prove the store harmless.
  static void* const page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  writeThrough(static_cast<volatile int*>(page));
}
void executeUndefinedInstruction() {
  asm volatile("ud2");
}
void executePrivilegedInstruction() {
  asm volatile("hlt");
}
void divideFloatByZero() {
  feenableexcept(FE_DIVBYZERO);
  g_zeroDouble = 1.0 / g_zeroDouble;
}

class FaultMappingTest : public testing::Test {
 protected:
  void SetUp() override {
    g_captures = 0;
    installCaptureSink(countCapture);
    setCaptureActive(true);
    ASSERT_TRUE(installFaultMapping());
  }
  void TearDown() override {
    fedisableexcept(FE_ALL_EXCEPT);
    setCaptureActive(false);
    installCaptureSink(nullptr);
  }
};

using FaultMappingDeathTest = FaultMappingTest;

TEST_F(FaultMappingTest, SegfaultIsCaughtAThousandTimesInARow) {
  int caught = 0;
  for (int i = 0; i < 1000; ++i) {
    try {
      writeThroughNull();
    } catch (const EAccessViolation& violation) {
      caught += violation.isWrite() && violation.dataAddress() == 0;
    }
  }
  EXPECT_EQ(caught, 1000);
  EXPECT_EQ(g_captures, 0);
}

TEST_F(FaultMappingTest, FaultsMapToTheirClasses) {
  const struct {
    const char* name;
    void (*fault)();
    const std::type_info& expected;
    const char* message;
  } cases[] = {
      {"integer division by zero", divideByZero, typeid(EDivByZero), "Division by zero"},
      {"non-canonical address", readNonCanonicalAddress, typeid(EAccessViolation),
       "Access violation at address "},
      {"write to read-only data", writeReadOnlyMemory, typeid(EAccessViolation),
       "Access violation at address "},
      {"undefined instruction", executeUndefinedInstruction, typeid(EExternal),
       "Illegal instruction"},
      {"privileged instruction", executePrivilegedInstruction, typeid(EPrivilege),
       "Privileged instruction"},
      {"floating-point division by zero", divideFloatByZero, typeid(EZeroDivide),
       "Floating point division by zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.fault();
      ADD_FAILURE() << "no fault";
    } catch (const EExternal& fault) {
      EXPECT_EQ(typeid(fault), c.expected);
      EXPECT_TRUE(std::string(fault.what()).starts_with(c.message)) << fault.what();
    }
    fedisableexcept(FE_ALL_EXCEPT);
  }
}

TEST_F(FaultMappingTest, WriteAccessIsTold) {
  try {
    writeReadOnlyMemory();
  } catch (const EAccessViolation& violation) {
    EXPECT_TRUE(violation.isWrite());
    EXPECT_NE(std::string(violation.what()).find(". Write of address "), std::string::npos);
  }
}

TEST_F(FaultMappingTest, FaultInsideLibcMemcpy) {
  char target[64];
  try {
    g_copyBytes(target, reinterpret_cast<const void*>(16), sizeof target);
    ADD_FAILURE() << "no fault";
  } catch (const EAccessViolation& violation) {
    EXPECT_FALSE(violation.isWrite());
    EXPECT_GE(violation.dataAddress(), 16u);
    EXPECT_LT(violation.dataAddress(), 16u + 64u);
    Dl_info info;
    ASSERT_NE(dladdr(reinterpret_cast<void*>(violation.exceptionAddress()), &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libc.so"), std::string::npos) << info.dli_fname;
  }
}

TEST_F(FaultMappingTest, FaultsOnAStartedThreadAreCaughtThere) {
  int caught = 0;
  std::thread worker([&caught] {
    for (int i = 0; i < 100; ++i) {
      try {
        writeThroughNull();
      } catch (const EAccessViolation&) {
        ++caught;
      }
    }
  });
  worker.join();
  EXPECT_EQ(caught, 100);
}

// The exported symbol at `address`, else the name of its module.
std::string symbolAt(uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0) {
    return "?";
  }
  if (info.dli_sname != nullptr) {
    return info.dli_sname;
  }
  const std::string file = info.dli_fname;
  return file.substr(file.rfind('/') + 1);
}

void describeCapture(const CapturedException& captured) {
  std::fprintf(stderr, "captured %s in %s call %d full %d rip %d\n", captured.type->name(),
               symbolAt(captured.address).c_str(), captured.returnAddress,
               captured.context != nullptr && captured.context->full,
               captured.context != nullptr && captured.context->rip == captured.address);
}

// A frame with cleanups whose direct memcpy call, known not to throw, lies outside its
// call-site table: the unwinder would terminate there.
[[gnu::noinline]] void copyWithCleanup(const std::string& text) {
  std::string local = text;
  std::memcpy(local.data(), reinterpret_cast<const void*>(16), local.size());
}

void faultInCopyWithCleanup() {
  copyWithCleanup(std::string(64, 'x'));
}

template <void (*kFault)()>
void faultUncaught() {
  std::set_terminate([] {
    std::fprintf(stderr, "terminated\n");
    std::_Exit(kTerminatedCode);
  });
  installCaptureSink(describeCapture);
  kFault();
}

TEST_F(FaultMappingDeathTest, UncaughtFaultReachesTheSinkWithTheFaultContext) {
  const struct {
    const char* name;
    void (*run)();
    const char* expected;
  } cases[] = {
      {"noexcept caller", faultUncaught<faultOutsideAnyHandler>,
       "captured N9zentralog16EAccessViolationE in _ZN9zentralog16writeThroughNullEv call 0 full 1 "
       "rip "
       "1\nterminated"},
      {"memcpy called where the unwinder terminates", faultUncaught<faultInCopyWithCleanup>,
       "captured N9zentralog16EAccessViolationE in libc.so.6 call 0 full 1 rip 1\nterminated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(kTerminatedCode), c.expected);
  }
}

// free() reads the chunk header in front of the pointer: make that an unreadable page.
[[gnu::noinline]] void freeChunk(void* chunk) {
  std::free(chunk);
}
void faultInsideAllocator() {
  void* pages = mmap(nullptr, 2 * 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  freeChunk(static_cast<char*>(pages) + 4096 + 16);
}

void faultInsideTheSink() {
  installCaptureSink([](const CapturedException&) { writeThroughNull(); });
  faultOutsideAnyHandler();
}

void faultInReporterCode() {
  const ScopedReporterCode reporterCode;
  writeThroughNull();
}

void faultInCodeWithoutUnwindTables() {
  // mov eax, [0]; ret, in a page the unwinder knows nothing about.
  static const uint8_t code[] = {0x8b, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00, 0xc3};
  void* page =
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  std::memcpy(page, code, sizeof code);
  reinterpret_cast<void (*)()>(page)();
}

TEST_F(FaultMappingDeathTest, UnthrowableFaultEndsTheProcessWithExitCodeOne) {
  const struct {
    const char* name;
    void (*fault)();
    const char* message;
  } cases[] = {
      {"inside the allocator", faultInsideAllocator,
       "Fatal error: SEGV at address [0-9A-F]{16} \\(data address [0-9A-F]{16}\\): fault inside "
       "the memory allocator"},
      {"inside the capture sink", faultInsideTheSink,
       "Fatal error: SEGV .*: fault during the reporter's own handling"},
      {"inside reporter code holding its locks", faultInReporterCode,
       "Fatal error: SEGV .*: fault during the reporter's own handling"},
      {"without unwind tables", faultInCodeWithoutUnwindTables,
       "Fatal error: SEGV .*: no unwind tables at the fault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.fault(), testing::ExitedWithCode(1), c.message);
  }
}

// Recurses until the stack runs out. The call goes through a pointer so that the
// compiler cannot conclude that the recursion never throws.
int recurse(int depth);
int (*volatile g_recurse)(int) = recurse;
[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return depth == INT_MAX ? 0 : g_recurse(depth + 1) + frame[0];
}

void* overflowStack(void*) {
  try {
    g_recurse(0);
  } catch (const EStackOverflow& overflow) {
    std::fprintf(stderr, "caught %s\n", overflow.what());
    std::_Exit(0);
  }
  return nullptr;
}

// Runs in a child: a stack overflow is caught as EStackOverflow on a thread with a small
// stack, its handler running on the thread's alternate stack.
void overflowOnSmallStack() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  pthread_create(&thread, &attributes, overflowStack, nullptr);
  pthread_join(thread, nullptr);
}

TEST_F(FaultMappingDeathTest, StackOverflowIsCaught) {
  EXPECT_EXIT(overflowOnSmallStack(), testing::ExitedWithCode(0), "caught Stack overflow");
}

TEST_F(FaultMappingDeathTest, SentSignalKeepsItsDefaultAction) {
  EXPECT_EXIT(raise(SIGSEGV), testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(FaultMappingDeathTest, InactiveCaptureLeavesFaultsFatal) {
  setCaptureActive(false);
  EXPECT_EXIT(writeThroughNull(), testing::KilledBySignal(SIGSEGV), "");
}

void reportAndExit(int signalNumber) {
  std::fprintf(stderr, "previous handler got %d\n", signalNumber);
  std::_Exit(3);
}

// Runs in a child: a handler installed before the mapping still gets the faults that
// the mapping does not take, and gets all of them again once the mapping is removed.
void faultWithPreviousHandler(bool removeMapping) {
  removeFaultMapping();
  signal(SIGSEGV, reportAndExit);
  if (!installFaultMapping()) {
    std::fprintf(stderr, "cannot install the fault mapping\n");
    std::_Exit(4);
  }
  if (removeMapping) {
    removeFaultMapping();
  } else {
    setCaptureActive(false);
  }
  writeThroughNull();
}

TEST_F(FaultMappingDeathTest, FaultsTheMappingDoesNotTakeGoToThePreviousHandler) {
  EXPECT_EXIT(faultWithPreviousHandler(false), testing::ExitedWithCode(3),
              "previous handler got 11");
  EXPECT_EXIT(faultWithPreviousHandler(true), testing::ExitedWithCode(3),
              "previous handler got 11");
}

}  // namespace
}  // namespace zentralog
