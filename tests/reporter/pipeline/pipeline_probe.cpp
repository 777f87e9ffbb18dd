// A console program that carries the reporter and raises, faults and hands exceptions to
// its framework-like central handler in the way the scenario named by its first argument
// says. Its standard output is what the pipeline tests read.
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/process_exception.h"
#include "reporter/pipeline/zentra_log_events.h"

namespace {

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "aborted quietly"; }
};

class EProbeAbort : public EAbort {};

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

// The program's application object: its central handler and message display are what the
// reporter redirects (they are named in the program's locations table). No clone of them
// for a constant argument may bypass the redirection.
class TProbeApplication {
 public:
  [[gnu::noipa]] void HandleException(void* sender);
  [[gnu::noipa]] void ShowException(const std::exception& exception);
};

void TProbeApplication::HandleException(void* sender) {
  std::printf("framework handled %s\n", sender == nullptr ? "-" : "sender");
  std::fflush(stdout);
}

void TProbeApplication::ShowException(const std::exception& exception) {
  std::printf("framework showed %s\n", exception.what());
  std::fflush(stdout);
}

namespace {

TProbeApplication g_application;

[[gnu::noinline]] void raiseProbeFailure(const char* message) {
  throw EProbeFailure(message);
}

[[gnu::noinline]] void raiseNumber(int number) {
  throw number;
}

[[gnu::noinline]] int readThroughNull(volatile int* pointer) {
  return *pointer;
}

// Raises at the same line each time and hands the exception to the central handler.
void raiseToCentralHandler(const char* message) {
  try {
    raiseProbeFailure(message);
  } catch (...) {
    g_application.HandleException(nullptr);
  }
}

void addFilter(const char* className, std::uint8_t handler, bool active = true,
               std::uint8_t action = 0) {
  zentralog::TZentraExceptionFilter filter;
  filter.FilterActive = active;
  filter.FilterAction = action;
  filter.FilterClassName = className;
  filter.FilterHandler = handler;
  zentralog::CurrentZentraLogOptions().Filters().Add(filter);
}

// Errors with identities of their own: the identity includes the class name.
template <int kWhich>
class EDistinctFailure : public std::runtime_error {
 public:
  EDistinctFailure() : std::runtime_error("distinct " + std::to_string(kWhich)) {}
};

template <int kWhich>
[[gnu::noinline]] void raiseDistinct() {
  try {
    throw EDistinctFailure<kWhich>();
  } catch (...) {
    g_application.HandleException(nullptr);
  }
}

template <int... kWhich>
void raiseDistinctError(int which, std::integer_sequence<int, kWhich...>) {
  constexpr void (*kRaises[])() = {&raiseDistinct<kWhich>...};
  kRaises[which]();
}

// Raises twice from the same lines, keeping each identity; printed afterwards so that the
// printing leaves the stack of the raises alone.
[[gnu::noinline]] void raiseTwiceFromTheSameLines() {
  static std::string identities[2];
  for (std::string& identity : identities) {
    raiseToCentralHandler("from the same lines");
    identity = zentralog::pipelineHistory().identity;
  }
  for (const std::string& identity : identities) {
    std::printf("identity %s\n", identity.c_str());
  }
}

// Eight threads hand exceptions to the central handler at once; the notification event
// checks that handlings never overlap and hands each one back.
int eightThreads() {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> notified{0};
  std::atomic<int> elsewhere{0};
  // Events run on the thread that captured the exception, not on the handling thread.
  zentralog::ZentraLogGlobalHandlers().OnExceptionNotify = [&](auto& record, bool& handle) {
    if (inside.fetch_add(1) != 0) {
      ++overlaps;
    }
    if (record.threadId != static_cast<std::int32_t>(gettid())) {
      ++elsewhere;
    }
    ++notified;
    std::this_thread::yield();
    inside.fetch_sub(1);
    handle = false;
  };
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      while (!go.load()) {
        std::this_thread::yield();
      }
      for (int j = 0; j < kEach; ++j) {
        try {
          raiseProbeFailure("one of many");
        } catch (...) {
          g_application.HandleException(nullptr);
        }
      }
    });
  }
  go.store(true);
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::printf("notified %d overlaps %d elsewhere %d\n", notified.load(), overlaps.load(),
              elsewhere.load());
  return 0;
}

// Two threads wait while the main thread's exception is reported: their stacks appear in
// the report under their ids.
int withRunningThreads() {
  std::atomic<int> started{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      std::printf("worker %d\n", static_cast<int>(gettid()));
      ++started;
      while (!done.load()) {
        usleep(1000);
      }
    });
  }
  while (started.load() != 2) {
    usleep(1000);
  }
  raiseToCentralHandler("while others run");
  done.store(true);
  for (std::thread& thread : threads) {
    thread.join();
  }
  return 0;
}

// With the other threads stopped for the report, a worker loops in malloc and free and
// walks the loaded objects (the loader's lock is held meanwhile); every report must still be
// completed. The test runs the probe with one shared arena and no per-thread cache, so the
// worker holds the allocator's lock as well.
int whileAWorkerAllocates() {
  zentralog::CurrentZentraLogOptions().SetHandlingFlags(
      zentralog::flagSet<std::uint16_t>(zentralog::HandlingFlag::kSuspendOtherThreads));
  std::atomic<bool> done{false};
  std::atomic<bool> started{false};
  std::thread worker([&] {
    std::size_t size = 2048;
    while (!done.load(std::memory_order_relaxed)) {
      void* block = std::malloc(size);
      // Keeps the compiler from dropping the pair as unused.
      asm volatile("" : : "r"(block) : "memory");
      started.store(true, std::memory_order_relaxed);
      std::free(block);
      dl_iterate_phdr([](dl_phdr_info*, std::size_t, void*) { return 0; }, nullptr);
      size = size % 65536 + 4096;
    }
  });
  while (!started.load()) {
    usleep(1000);
  }
  for (int i = 0; i < 20; ++i) {
    raiseToCentralHandler("while a worker allocates");
  }
  done.store(true);
  worker.join();
  std::printf("reports done\n");
  return 0;
}

// While the first exception is handled, its own thread hands over a second one, which is
// swallowed, and starts a thread that raises a third, which waits for the first handling.
int nestedAndWaiting() {
  std::thread other;
  bool first = true;
  zentralog::ZentraLogGlobalHandlers().OnExceptionNotify = [&](auto&, bool&) {
    if (!first) {
      return;
    }
    first = false;
    try {
      raiseProbeFailure("nested on the reporting thread");
    } catch (...) {
      std::printf("nested answer %d\n", ExceptionManager(nullptr, nullptr, nullptr, 1, 0));
    }
    other = std::thread([] {
      raiseToCentralHandler("from another thread");
      std::printf("other done\n");
    });
  };
  raiseToCentralHandler("first of two");
  std::printf("first done\n");
  other.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (scenario == "caught") {
    try {
      raiseProbeFailure("caught by the program");
    } catch (const EProbeFailure& failure) {
      std::printf("caught %s\n", failure.what());
    }
    return 0;
  }
  if (scenario == "uncaught") {
    raiseProbeFailure("nobody catches this");
  }
  if (scenario == "abort") {
    throw EProbeAbort();
  }
  if (scenario == "thread") {
    std::thread([] { raiseProbeFailure("escaped a thread"); }).join();
    std::printf("joined\n");
    return 0;
  }
  if (scenario == "fault" || scenario == "fault-many") {
    // Many faults in a row go through the whole capture and the pipeline's start; a filter
    // then makes each disappear, so only the few-fault run composes reports.
    const int faults = scenario == "fault" ? 3 : 1000;
    if (faults > 3) {
      addFilter("EAccessViolation", 0);
    }
    for (int i = 0; i < faults; ++i) {
      try {
        readThroughNull(nullptr);
      } catch (...) {
        g_application.HandleException(nullptr);
      }
      std::printf("went on %d\n", i + 1);
    }
    return 0;
  }
  if (scenario == "not-an-exception") {
    try {
      raiseNumber(42);
    } catch (...) {
      g_application.HandleException(nullptr);
    }
    return 0;
  }
  if (scenario == "show") {
    g_application.ShowException(EProbeFailure("shown by the framework"));
    return 0;
  }
  if (scenario == "identity") {
    raiseTwiceFromTheSameLines();
    return 0;
  }
  if (scenario == "custom-data") {
    // The custom data joins the report; the process environment already describes the
    // exception when the request runs.
    zentralog::ZentraLogGlobalHandlers().OnCustomDataRequest = [](auto&, auto& data) {
      data.push_back("Batch=42");
      data.push_back(std::string("Told=") + std::getenv("_ExceptMsg") + " in " +
                     std::getenv("_ExceptModuleName"));
    };
    raiseToCentralHandler("with custom data");
    return 0;
  }
  if (scenario == "hand-back") {
    zentralog::ZentraLogGlobalHandlers().OnExceptionNotify = [](auto&, bool& handle) {
      handle = false;
    };
    raiseToCentralHandler("handed back");
    return 0;
  }
  if (scenario == "filter-none") {
    addFilter("runtime_error", 0);
    raiseToCentralHandler("filtered away");
    std::printf("after filter\n");
    return 0;
  }
  if (scenario == "running-threads") {
    return withRunningThreads();
  }
  if (scenario == "filter-terminate") {
    // The reporter handles it, then the filter's action ends the program.
    addFilter("EProbeFailure", 2, true, 1);
    raiseToCentralHandler("then terminate");
    std::printf("still running\n");
    return 0;
  }
  if (scenario == "filter-application") {
    // An inactive filter and one for another class are passed over; the first active match
    // hands the exception to the framework.
    addFilter("runtime_error", 0, false);
    addFilter("EAccessViolation", 0);
    addFilter("EProbeFailure", 1);
    addFilter("runtime_error", 0);
    raiseToCentralHandler("for the framework");
    return 0;
  }
  if (scenario == "suspend-allocating") {
    return whileAWorkerAllocates();
  }
  if (scenario == "repeat") {
    // argv: repeat <count>. One error, reported that many times.
    for (int i = std::atoi(argv[2]); i > 0; --i) {
      raiseToCentralHandler("repeated");
    }
    return 0;
  }
  if (scenario == "distinct") {
    // argv: distinct <0 to 9>. One of ten errors that differ in their identity.
    raiseDistinctError(std::atoi(argv[2]) % 10, std::make_integer_sequence<int, 10>());
    return 0;
  }
  if (scenario == "nested") {
    return nestedAndWaiting();
  }
  if (scenario == "threads") {
    return eightThreads();
  }
  if (scenario == "restart") {
    // argv: restart <marker file> <extra argument>. The restarted program writes its
    // arguments and folder to the marker and ends.
    if (std::ifstream(argv[2]).good()) {
      return 0;
    }
    const std::string marker = std::string(argv[2]) + ".first";
    if (std::ifstream(marker).good()) {
      char folder[4096] = {};
      std::ofstream out(argv[2]);
      out << argv[3] << "\n" << (getcwd(folder, sizeof(folder)) != nullptr ? folder : "") << "\n";
      return 0;
    }
    std::ofstream(marker) << "started\n";
    zentralog::TZentraModuleOptionsEx& options = zentralog::CurrentZentraLogOptions();
    options.SetBurstAction(2);
    options.SetBurstCount(3);
    options.SetBurstMinutes(1);
    options.SetDialogMode(0);
    for (int i = 0; i < 3; ++i) {
      raiseToCentralHandler("one of a burst");
      std::printf("error %d\n", i + 1);
    }
    std::printf("not restarted\n");
    return 0;
  }
  std::fprintf(stderr, "unknown scenario\n");
  return 2;
}
