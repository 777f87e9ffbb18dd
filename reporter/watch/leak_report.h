// The leak report at the end of the process: every block still tracked, grouped and handed
// to the reporter's side as leaks.
#ifndef REPORTER_WATCH_LEAK_REPORT_H_
#define REPORTER_WATCH_LEAK_REPORT_H_

#include "reporter/watch/leak_switches.h"

namespace zentralog {

// Stops tracking and, when blocks are left, runs the report's steps in order. A failing step
// writes "Error in ZLeaks "<step>" section." to standard error and ends the report (the
// list is unlocked in every case). With `switches.freeLeaks`, every tracked block is freed at
// the very end of the process, once the exit handlers have run. Runs once, on the thread that ends
// the process; never raises.
void runLeakReport(const LeakSwitches& switches);

}  // namespace zentralog

#endif  // REPORTER_WATCH_LEAK_REPORT_H_
