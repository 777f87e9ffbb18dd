// What the reporter records about the process when it starts: the time, the folder that
// was current, the command line, and whether the program is a console program.
#ifndef REPORTER_PIPELINE_REPORTER_STARTUP_FACTS_H_
#define REPORTER_PIPELINE_REPORTER_STARTUP_FACTS_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zentralog {

struct ReporterStartupFacts {
  std::chrono::system_clock::time_point startTime;
  std::int32_t mainThreadId = 0;
  std::string startupFolder;
  // The arguments the program was started with, the program itself first.
  std::vector<std::string> arguments;
};

// Records the facts; called once at start-up, on the main thread.
void recordStartupFacts();
const ReporterStartupFacts& startupFacts();

// A program without a display, or one that has not created a GUI application object, is a
// console program: it writes its reports to standard output.
bool isConsoleProgram();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_REPORTER_STARTUP_FACTS_H_
