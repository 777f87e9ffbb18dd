// Libraries opened after start-up, with RTLD_DEEPBIND even: their raises, threads and loads
// pass the program's interceptions, and their registered result-code sections are
// boundaries.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_sink.h"
#include "reporter/capture/later_loaded_modules_linux.h"
#include "reporter/capture/result_code_boundaries.h"
#include "reporter/capture/result_code_sections.h"
#include "reporter/threads/thread_registry.h"
#include "tests/support/elf_file.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using RaiseFunction = void (*)();
using RunThreadFunction = bool (*)(void (*)());
using OpenFunction = void* (*)(const char*);
using ReturnCodeFunction = int (*)(char*, size_t);

constexpr int kTerminatedCode = 42;
constexpr char kNeighbour[] = "libzl_test_neighbour_library.so";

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
  void* library = dlopen(LOADED_LIBRARY_FIXTURE, binding | RTLD_LOCAL | RTLD_DEEPBIND);
  EXPECT_NE(library, nullptr) << dlerror();
  return library;
}

class LibraryLoadTest : public testing::Test {
 protected:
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
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
    return "?";
  }
  return info.dli_sname;
}

void describeCapture(const CapturedException& captured) {
  std::fprintf(stderr, "captured in %s with registers %d\n", symbolAt(captured.address).c_str(),
               captured.context != nullptr);
}

[[gnu::noinline]] void raiseOutsideAnyHandler(RaiseFunction raise) noexcept {
  raise();
}

TEST_P(DeepBoundLibraryDeathTest, UncaughtRaiseIsSeenAtItsThrowSite) {
  EXPECT_EXIT(
      {
        std::set_terminate([] { std::_Exit(kTerminatedCode); });
        installCaptureSink(describeCapture);
        raiseOutsideAnyHandler(
            fixtureFunction<RaiseFunction>(openFixture(GetParam()), "zlFixtureRaise"));
      },
      testing::ExitedWithCode(kTerminatedCode), "captured in zlFixtureRaise with registers 1");
}

// As the reporter starts, the modules the program started with count as attached without a
// look at their slots: a library opened after that is attached still, and once one has been
// opened nothing more is marked.
TEST_P(DeepBoundLibraryDeathTest, LibraryOpenedAfterTheStartingModulesWereMarkedIsAttached) {
  // A fresh process, in which nothing has been opened yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::set_terminate([] { std::_Exit(kTerminatedCode); });
        installCaptureSink(describeCapture);
        std::fprintf(stderr, "marked %d\n", markModulesLoadedWithProgram());
        void* library = openFixture(GetParam());
        std::fprintf(stderr, "marked after a load %d\n", markModulesLoadedWithProgram());
        raiseOutsideAnyHandler(fixtureFunction<RaiseFunction>(library, "zlFixtureRaise"));
      },
      testing::ExitedWithCode(kTerminatedCode),
      "marked 1\nmarked after a load 0\ncaptured in zlFixtureRaise with registers 1");
}

std::atomic<bool> g_threadRegistered{false};

TEST_P(DeepBoundLibraryTest, ThreadItStartsIsRegistered) {
  const auto runThread =
      fixtureFunction<RunThreadFunction>(openFixture(GetParam()), "zlFixtureRunThread");
  ASSERT_TRUE(runThread([] {
    TZentraThreadEntry entry;
    g_threadRegistered = threadRegistry().find(platform::currentThreadId(), entry);
  }));
  EXPECT_TRUE(g_threadRegistered);
}

TEST_F(LibraryLoadTest, LibraryFindsItsNeighbourOnItsOwnSearchPath) {
  // The program's own search path does not hold the neighbour's folder.
  ASSERT_EQ(dlopen(kNeighbour, RTLD_NOW), nullptr);
  const auto open = fixtureFunction<OpenFunction>(openFixture(), "zlFixtureOpen");
  void* neighbour = open(kNeighbour);
  ASSERT_NE(neighbour, nullptr) << dlerror();
  EXPECT_NE(dlsym(neighbour, "zlNeighbourAnswer"), nullptr);
}

TEST_F(LibraryLoadTest, LoadErrorsAreTheCallersOwn) {
  EXPECT_EQ(dlopen("libzl_no_such_library.so", RTLD_NOW), nullptr);
  const char* error = dlerror();
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::strstr(error, "libzl_no_such_library.so"), nullptr);
  // The attaching after a load that succeeds leaves no error behind.
  openFixture();
  EXPECT_EQ(dlerror(), nullptr);
}

namespace fs = std::filesystem;

// A private copy of the fixture library, with the two folders its search path names
// beside it: "other_builds" first, then "neighbours".
class FixtureCopyTest : public LibraryLoadTest {
 protected:
  void SetUp() override {
    LibraryLoadTest::SetUp();
    fs::create_directories(folder_ / "other_builds");
    fs::create_directories(folder_ / "neighbours");
    fs::copy_file(LOADED_LIBRARY_FIXTURE, folder_ / "fixture.so");
  }
  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    LibraryLoadTest::TearDown();
  }

  void place(const char* subfolder, std::string_view bytes) const {
    std::ofstream(folder_ / subfolder / kNeighbour, std::ios::binary) << bytes;
  }
  const fs::path& folder() const { return folder_.path(); }
  void placeNeighbour() const {
    fs::copy_file(fs::path(LOADED_LIBRARY_FIXTURE).parent_path() / "neighbours" / kNeighbour,
                  folder_ / "neighbours" / kNeighbour);
  }
  // The neighbour as the copy's own code opens it.
  void* openNeighbour() const {
    void* copy = dlopen((folder_ / "fixture.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(copy, nullptr) << dlerror();
    return copy == nullptr ? nullptr
                           : fixtureFunction<OpenFunction>(copy, "zlFixtureOpen")(kNeighbour);
  }

 private:
  zltest::ScopedTempFolder folder_{"zl_library_load"};
};

TEST_F(FixtureCopyTest, FileBuiltForAnotherMachineIsPassedOver) {
  const struct {
    const char* name;
    std::string header;
  } kCases[] = {
      // The start of an ELF file of another class or machine: the loader goes on searching.
      {"32-bit class", zltest::elfHeaderBytes(zltest::elfHeader(ELFCLASS32, EM_386))},
      {"other machine", zltest::elfHeaderBytes(zltest::elfHeader(ELFCLASS64, EM_AARCH64))},
  };
  placeNeighbour();
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.name);
    place("other_builds", testCase.header);
    void* neighbour = openNeighbour();
    ASSERT_NE(neighbour, nullptr) << dlerror();
    EXPECT_NE(dlsym(neighbour, "zlNeighbourAnswer"), nullptr);
    dlclose(neighbour);
  }
}

// The loader stops at a file of that name it cannot use, with its own error.
TEST_F(FixtureCopyTest, UnusableFileOnTheSearchPathFailsTheLoad) {
  const struct {
    std::string bytes;
    const char* error;
  } kCases[] = {
      {std::string(sizeof(Elf64_Ehdr), '#'), "invalid ELF header"},
      {"not a library\n", "file too short"},
      {ELFMAG, "file too short"},
  };
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.error);
    place("other_builds", testCase.bytes);
    ASSERT_EQ(openNeighbour(), nullptr);
    const char* error = dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::strstr(error, testCase.error), nullptr) << error;
  }
}

// LD_LIBRARY_PATH comes before the run path, and the loader reads it at start-up: each
// case runs in a fresh process started with it, in the test's folder. Entries are split
// at ':' and ';', and an empty one is the current folder.
TEST_F(FixtureCopyTest, LibraryPathOfTheProcessComesFirst) {
  const struct {
    const char* libraryPath;
    const char* subfolder;
  } kCases[] = {
      {"/nonexistent;from_environment", "from_environment"},
      {"/nonexistent:", "."},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  placeNeighbour();
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.libraryPath);
    const fs::path expected = folder() / testCase.subfolder / kNeighbour;
    fs::create_directories(expected.parent_path());
    fs::copy_file(folder() / "neighbours" / kNeighbour, expected,
                  fs::copy_options::overwrite_existing);
    fs::current_path(folder());
    setenv("LD_LIBRARY_PATH", testCase.libraryPath, 1);
    EXPECT_EXIT(
        {
          void* neighbour = openNeighbour();
          Dl_info info;
          if (neighbour == nullptr || dladdr(dlsym(neighbour, "zlNeighbourAnswer"), &info) == 0) {
            std::_Exit(2);
          }
          std::fprintf(stderr, "loaded %s\n", info.dli_fname);
          const bool found = fs::equivalent(info.dli_fname, expected);
          fs::remove_all(folder());
          std::_Exit(found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "loaded");
    unsetenv("LD_LIBRARY_PATH");
  }
}

// The fixture's entry point swallows a raise into a result code: reported at the raise
// with catch kind 1.
void expectSwallowedRaiseIsReported(void* library) {
  char text[64] = {};
  EXPECT_EQ(fixtureFunction<ReturnCodeFunction>(library, "zlFixtureReturnCode")(text, sizeof text),
            1);
  EXPECT_STREQ(text, "raised by a library");
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(g_lastCatchKind, CatchKind::kSafecall);
}

TEST_F(LibraryLoadTest, RegisteredSectionOfALibraryLoadedLaterIsABoundary) {
  EXPECT_EQ(zentralog::registerResultCodeSection("zl_fixture_boundary"), 0U);
  expectSwallowedRaiseIsReported(openFixture());
}

TEST_F(LibraryLoadTest, RegisteredSectionOfALoadedLibraryIsABoundary) {
  void* library = openFixture();
  EXPECT_EQ(zentralog::registerResultCodeSection("zl_fixture_boundary"), 1U);
  expectSwallowedRaiseIsReported(library);
}

TEST_F(LibraryLoadTest, BoundaryOfAnUnloadedLibraryIsRemovedAtTheNextLoad) {
  zentralog::registerResultCodeSection("zl_fixture_boundary");
  void* library = openFixture();
  const auto entry = reinterpret_cast<uintptr_t>(dlsym(library, "zlFixtureReturnCode"));
  ASSERT_TRUE(isResultCodeBoundary(entry));
  ASSERT_EQ(dlclose(library), 0);
  Dl_info info;
  ASSERT_EQ(dladdr(reinterpret_cast<void*>(entry), &info), 0) << "still loaded";
  ASSERT_NE(dlopen("libm.so.6", RTLD_NOW), nullptr);
  EXPECT_FALSE(isResultCodeBoundary(entry));
  // Loaded again, it is a boundary again.
  expectSwallowedRaiseIsReported(openFixture());
}

}  // namespace
}  // namespace zentralog
