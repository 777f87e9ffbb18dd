// Running work on the thread that captured the exception being handled: the handling
// thread posts it into a single slot that the waiting capturing thread polls.
#ifndef REPORTER_PIPELINE_EVENT_POSTING_H_
#define REPORTER_PIPELINE_EVENT_POSTING_H_

#include <chrono>
#include <cstdint>
#include <functional>

namespace zentralog {

// Names the thread that waits for the current handling (0: none).
void setWaitingThread(std::int32_t threadId);

// Runs `procedure` on the waiting thread: at once when the caller is that thread (or no
// thread waits), else through the slot, sleeping in steps of 10 ms until it has run.
// Exceptions of `procedure` are swallowed.
void RunEvent(const std::function<void()>& procedure);

// While set, RunEvent runs nothing: the leak report at the end of the process is handled
// without the application's events.
void setEventsSkipped(bool skipped);

// Run by the waiting thread in its loop: waits up to `step` for a procedure to be posted.
void waitForPostedEvent(std::chrono::milliseconds step);

// Run by the waiting thread in its loop: runs and clears a posted procedure, if any.
void runPostedEvent();

// True while the calling thread runs a posted or direct event: the framework hooks then
// leave exceptions to the framework.
bool isRunningEvent();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_EVENT_POSTING_H_
