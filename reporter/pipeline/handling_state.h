// The handling's long-lived state, built on request.
#ifndef REPORTER_PIPELINE_HANDLING_STATE_H_
#define REPORTER_PIPELINE_HANDLING_STATE_H_

namespace zentralog {

// Builds now every object that handling keeps for the life of the process (the pipeline's
// state and locks, the event handlers, the failure record, the current log). Each is
// destroyed by an exit handler registered when it is built, so building them before a
// later exit handler is registered lets that handler still report: exit handlers run in
// the reverse order of their registration. Call at start-up, before other threads run.
void buildHandlingState();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_HANDLING_STATE_H_
