// The raise-time judgement: will a frame of the application catch this exception?
#ifndef REPORTER_CAPTURE_HANDLER_FRAMES_H_
#define REPORTER_CAPTURE_HANDLER_FRAMES_H_

#include <unwind.h>

#include <cstdint>

#include "reporter/capture/handler_verdict.h"
#include "reporter/capture/thrown_exception.h"
#include "reporter/capture/verdict_cache.h"

namespace zentralog {

// Walks the calling thread's frames from the caller up, reading each frame's exception
// table, and judges `thrown`: handled when a catch-all or a matching typed clause comes
// before any frame that would terminate (a `noexcept` frame, an instruction outside its
// frame's call-site table). When the first catching frame is the catch-all of the thread
// body guard (zlGuardedThreadBody), the verdict is not handled with catch kind 2; when it
// lies in a result-code boundary (result_code_boundaries.h), not handled with catch kind 1.
// While the process starts up or shuts down (process_phases.h) the walk goes on past the
// first catching frame and counts them, and a single one is not handled. A cached verdict
// for (`thrown.type`, `address`, `handlerAnchor`, phase) is returned without walking; a
// fresh one is stored. Runs on the raising thread before unwinding starts; takes the
// cache's lock.
HandlerVerdict IsHandledByApplication(const ThrownException& thrown, uintptr_t address,
                                      uintptr_t handlerAnchor);

// A digest of the call path from the raising frame to the top of the stack: the stack
// position of the raising code and the return addresses along the frame-pointer chain
// that starts at `framePointer`. Only links inside [stackPosition, stackTop) are followed,
// so a register that is not a frame pointer ends the chain instead of faulting; with a
// `stackPosition` of 0 (unknown) no chain is read. Signal-safe.
uintptr_t handlerAnchor(uintptr_t stackPosition, uintptr_t framePointer, uintptr_t stackTop);

// The lowest frame record (saved frame pointer, then return address) at or above
// `position` on the frame-pointer chain that handlerAnchor follows; 0 when the chain ends
// below it. Signal-safe.
uintptr_t frameRecordAtOrAbove(uintptr_t position, uintptr_t stackPosition, uintptr_t framePointer,
                               uintptr_t stackTop);

// The verdict on `thrown` when the unwinder's search phase found its handler in the frame
// at `context`, judged from that frame alone: not handled when the frame would terminate
// (a `noexcept` frame, an exception specification that rejects the type), when it is the
// thread body guard's catch-all (catch kind 2) or lies in a result-code boundary (catch
// kind 1); otherwise handled, with the kind of the catching clause. The verdict's handler
// frame is that frame's. Reads the frame's exception table only; takes no lock.
HandlerVerdict judgeHandlerFrame(const ThrownException& thrown, _Unwind_Context* context);

// The process's verdict cache.
VerdictCache& verdictCache();

// How many verdicts were judged without the cache, by a walk or by judgeHandlerFrame.
uint64_t handlerJudgements();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_HANDLER_FRAMES_H_
