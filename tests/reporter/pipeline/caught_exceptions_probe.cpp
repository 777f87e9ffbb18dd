// A console program that carries the reporter and catches exceptions while it starts up,
// while `main` runs and while it shuts down, as the scenario named by the environment
// variable ZL_CAUGHT_SCENARIO says. Every exception that reaches the reporter's
// notification events is printed on standard output and handed back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/zentra_log_events.h"

namespace {

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EAbort : public std::exception {};
class EProbeAbort : public EAbort {};

[[gnu::noinline]] void raiseProbeFailure(const char* message) {
  throw EProbeFailure(message);
}

[[gnu::noinline]] void catchOnce(const char* message) {
  try {
    raiseProbeFailure(message);
  } catch (const EProbeFailure&) {
  }
}

// Two frames that catch: the outer one never runs.
[[gnu::noinline]] void catchInTwoFrames(const char* message) {
  try {
    catchOnce(message);
  } catch (...) {
    std::puts("outer catch ran");
  }
}

[[gnu::noinline]] void catchRethrown(const char* message) {
  try {
    try {
      raiseProbeFailure(message);
    } catch (const EProbeFailure&) {
      throw;
    }
  } catch (const EProbeFailure&) {
  }
}

[[gnu::noinline]] void catchAbort() {
  try {
    throw EProbeAbort();
  } catch (const EAbort&) {
  }
}

bool isScenario(std::string_view name) {
  const char* scenario = std::getenv("ZL_CAUGHT_SCENARIO");
  return scenario != nullptr && name == scenario;
}

// Prints the event and hands the exception back, which ends its handling.
void printEvent(const char* event, zentralog::TZentraExceptionRecord& record, bool& handle) {
  std::printf("%s %s (%d in flight)\n", event, record.exception.message().c_str(),
              std::uncaught_exceptions());
  std::fflush(stdout);
  handle = false;
}

// Prints whether the call stack of `record` goes from the raising function up to `main`.
void printStackEnds(const zentralog::TZentraExceptionRecord& record) {
  bool raise = false;
  bool main = false;
  for (std::size_t i = 0; record.callStack != nullptr && i < record.callStack->size(); ++i) {
    const std::string& procedure = (*record.callStack)[i].procedureName;
    raise = raise || procedure.find("raiseProbeFailure") != std::string::npos;
    main = main || procedure == "main";
  }
  std::printf("stack names the raise %d and main %d\n", raise, main);
}

// Runs the start-up scenarios from the program's static initialisation and the shut-down
// ones from its static destruction.
class PhaseScenarios final {
 public:
  PhaseScenarios() {
    zentralog::TZentraLogEventHandlers& handlers = zentralog::ZentraLogGlobalHandlers();
    handlers.OnExceptionNotify = [](auto& record, bool& handle) {
      printEvent("reported", record, handle);
    };
    handlers.OnHandledExceptionNotify = [](auto& record, bool& handle) {
      printEvent("reported handled", record, handle);
      if (isScenario("handled-from-one-place")) {
        printStackEnds(record);
      }
    };
    if (isScenario("startup-one-frame")) {
      catchOnce("while starting up");
    }
    if (isScenario("startup-two-frames")) {
      catchInTwoFrames("while starting up");
    }
  }
  ~PhaseScenarios() {
    if (isScenario("shutdown-one-frame")) {
      catchOnce("while shutting down");
    }
    if (isScenario("shutdown-two-frames")) {
      catchInTwoFrames("while shutting down");
    }
  }
  PhaseScenarios(const PhaseScenarios&) = delete;
  PhaseScenarios& operator=(const PhaseScenarios&) = delete;
};

PhaseScenarios g_phaseScenarios;

void reportHandledExceptions() {
  zentralog::TZentraModuleOptionsEx& options = zentralog::CurrentZentraLogOptions();
  const unsigned bit = static_cast<unsigned>(zentralog::HandlingFlag::kReportHandledExceptions);
  options.SetHandlingFlags(static_cast<std::uint16_t>(options.HandlingFlags() | (1U << bit)));
}

}  // namespace

int main() {
  if (isScenario("main-one-frame")) {
    catchOnce("in main");
  }
  if (isScenario("exit-handler-one-frame")) {
    std::atexit([] { catchOnce("in an exit handler"); });
    std::exit(0);
  }
  if (isScenario("handled-option-off")) {
    catchOnce("handled by the program");
  }
  if (isScenario("handled")) {
    reportHandledExceptions();
    catchOnce("handled by the program");
    catchOnce("handled again");
  }
  if (isScenario("handled-from-one-place")) {
    reportHandledExceptions();
    // The second raise finds the verdict of the first in the cache.
    const volatile int raises = 2;
    for (int raise = 0; raise < raises; ++raise) {
      catchOnce("from one place");
    }
  }
  if (isScenario("handled-rethrown")) {
    reportHandledExceptions();
    catchRethrown("rethrown once");
  }
  if (isScenario("handled-abort")) {
    reportHandledExceptions();
    catchAbort();
  }
  return 0;
}
