// Clearing what start-up work leaves on the stack.
#ifndef REPORTER_PIPELINE_STALE_STACK_CLEARING_H_
#define REPORTER_PIPELINE_STALE_STACK_CLEARING_H_

namespace zentralog {

// Zeroes 256 KiB of the stack below the caller. Start-up work leaves return addresses
// there; the program's first frames later lie over that area, and call-stack scans would
// list those stale addresses as rows that differ from run to run. Call it last in a
// start-up routine that runs before the program's own code.
void clearStackBelow();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_STALE_STACK_CLEARING_H_
