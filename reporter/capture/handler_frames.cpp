#include "reporter/capture/handler_frames.h"

#include <unwind.h>

#include <atomic>
#include <new>

#include "reporter/capture/frame_personality.h"
#include "reporter/capture/lsda_reader.h"
#include "reporter/capture/process_phases.h"
#include "reporter/capture/result_code_boundaries.h"
#include "reporter/capture/thread_body_guard.h"

namespace zentralog {

namespace {

std::atomic<uint64_t> g_judgements{0};

struct Walk {
  const ThrownException* thrown;
  // Go on past the first catching frame and count them all.
  bool countEveryCatchingFrame;
  HandlerVerdict verdict;
};

// The instruction the frame at `context` executes: inside the call it made.
uintptr_t frameInstruction(_Unwind_Context* context) {
  int beforeInstruction = 0;
  const uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
  return beforeInstruction ? ip : ip - 1;
}

bool isThreadBodyGuard(uintptr_t regionStart) {
  return regionStart == reinterpret_cast<uintptr_t>(&zlGuardedThreadBody);
}

// Settles `verdict` on its first catching frame, of `kind`, whose code starts at
// `regionStart`. A thread body's guard raises what it catches again: the exception
// escapes the thread body and, caught by nothing else, is the guard's to report. An entry
// point that turns the exception into a result code catches it only to swallow it: that
// is reported too.
void settleOnFirstCatch(HandlerVerdict& verdict, uintptr_t regionStart, HandlerFrameKind kind) {
  if (isThreadBodyGuard(regionStart)) {
    verdict.catchKind = CatchKind::kThreadCatchAll;
    return;
  }
  verdict.catchingFrames = 1;
  if (isResultCodeBoundary(regionStart)) {
    verdict.firstKind = HandlerFrameKind::kSafecall;
    verdict.catchKind = CatchKind::kSafecall;
    return;
  }
  verdict.handled = true;
  verdict.firstKind = kind;
}

_Unwind_Reason_Code judgeFrame(_Unwind_Context* context, void* argument) {
  Walk& walk = *static_cast<Walk*>(argument);
  const auto* lsda = static_cast<const uint8_t*>(_Unwind_GetLanguageSpecificData(context));
  if (lsda == nullptr) {
    return _URC_NO_REASON;
  }
  const uintptr_t ip = frameInstruction(context);
  const uintptr_t regionStart = _Unwind_GetRegionStart(context);
  HandlerVerdict& verdict = walk.verdict;
  HandlerFrameKind kind = HandlerFrameKind::kNone;
  switch (classifyLsdaFrame(lsda, regionStart, ip, *walk.thrown->type, walk.thrown->object)) {
    case LsdaFrameVerdict::kPasses:
    case LsdaFrameVerdict::kUnreadable:
      return _URC_NO_REASON;
    case LsdaFrameVerdict::kTerminate:
      // Only the C++ personality terminates at a gap in the table; the C personality
      // (cleanups of C code built with -fexceptions) lets the exception pass. Asked only
      // here, as the lookup costs a second search for the frame description.
      return usesCxxPersonality(ip) ? _URC_NORMAL_STOP : _URC_NO_REASON;
    case LsdaFrameVerdict::kCatchAll:
      kind = HandlerFrameKind::kCatchAll;
      break;
    case LsdaFrameVerdict::kCatchByClass:
      kind = HandlerFrameKind::kCatchByClass;
      break;
  }
  if (verdict.catchingFrames == 0) {
    settleOnFirstCatch(verdict, regionStart, kind);
    // Unless every catching frame is counted, the first one settles the verdict, as it
    // settles the unwinder's search: the frames above it are not read.
    return walk.countEveryCatchingFrame && verdict.handled ? _URC_NO_REASON : _URC_NORMAL_STOP;
  }
  if (isThreadBodyGuard(regionStart)) {
    return _URC_NORMAL_STOP;
  }
  ++verdict.catchingFrames;
  return _URC_NO_REASON;
}

// Calls `visit(record)` with each frame record (saved frame pointer, then return address)
// of the frame-pointer chain from `framePointer`, as long as it stays inside
// [stackPosition, stackTop), climbs, and `visit` returns true.
template <typename Visit>
void walkFrameRecords(uintptr_t stackPosition, uintptr_t framePointer, uintptr_t stackTop,
                      Visit visit) {
  constexpr int kMaxLinks = 256;
  uintptr_t frame = framePointer;
  for (int i = 0; i < kMaxLinks; ++i) {
    if (frame < stackPosition || frame % sizeof(uintptr_t) != 0 ||
        frame + 2 * sizeof(uintptr_t) > stackTop) {
      return;
    }
    const auto* link = reinterpret_cast<const uintptr_t*>(frame);
    if (!visit(link) || link[0] <= frame) {
      return;
    }
    frame = link[0];
  }
}

}  // namespace

HandlerVerdict IsHandledByApplication(const ThrownException& thrown, uintptr_t address,
                                      uintptr_t handlerAnchor) {
  const bool startupOrShutdown = isInitialisationOrFinalisation();
  const VerdictKey key{thrown.type, address, handlerAnchor, startupOrShutdown};
  HandlerVerdict verdict;
  if (verdictCache().lookup(key, verdict)) {
    return verdict;
  }
  g_judgements.fetch_add(1, std::memory_order_relaxed);
  Walk walk{&thrown, startupOrShutdown, {}};
  _Unwind_Backtrace(judgeFrame, &walk);
  // While starting up or shutting down, a single catching frame is not enough: the
  // exception is reported.
  if (startupOrShutdown && walk.verdict.catchingFrames == 1) {
    walk.verdict.handled = false;
  }
  verdictCache().store(key, walk.verdict);
  return walk.verdict;
}

uintptr_t handlerAnchor(uintptr_t stackPosition, uintptr_t framePointer, uintptr_t stackTop) {
  uintptr_t digest = stackPosition;
  if (stackPosition == 0) {
    return digest;
  }
  uintptr_t index = 0;
  walkFrameRecords(stackPosition, framePointer, stackTop, [&](const uintptr_t* link) {
    digest = (digest ^ link[1]) * 0x100000001b3ULL + index++;
    return true;
  });
  return digest;
}

uintptr_t frameRecordAtOrAbove(uintptr_t position, uintptr_t stackPosition, uintptr_t framePointer,
                               uintptr_t stackTop) {
  uintptr_t found = 0;
  if (stackPosition == 0) {
    return found;
  }
  walkFrameRecords(stackPosition, framePointer, stackTop, [&](const uintptr_t* link) {
    const auto record = reinterpret_cast<uintptr_t>(link);
    if (record >= position) {
      found = record;
    }
    return found == 0;
  });
  return found;
}

VerdictCache& verdictCache() {
  alignas(VerdictCache) static unsigned char storage[sizeof(VerdictCache)];
  static VerdictCache* const cache = new (storage) VerdictCache;
  return *cache;
}

HandlerVerdict judgeHandlerFrame(const ThrownException& thrown, _Unwind_Context* context) {
  g_judgements.fetch_add(1, std::memory_order_relaxed);
  HandlerVerdict verdict;
  // The unwinder's frame address of a frame is its stack pointer at the call it made.
  verdict.handlerFrame = _Unwind_GetCFA(context);
  const auto* lsda = static_cast<const uint8_t*>(_Unwind_GetLanguageSpecificData(context));
  const uintptr_t regionStart = _Unwind_GetRegionStart(context);
  LsdaFrameVerdict answer = LsdaFrameVerdict::kUnreadable;
  if (lsda != nullptr) {
    answer = classifyLsdaFrame(lsda, regionStart, frameInstruction(context), *thrown.type,
                               thrown.object);
  }
  if (answer == LsdaFrameVerdict::kTerminate) {
    return verdict;
  }
  // A table this reader does not take apart still has a handler, as the runtime found.
  settleOnFirstCatch(verdict, regionStart,
                     answer == LsdaFrameVerdict::kCatchAll ? HandlerFrameKind::kCatchAll
                                                           : HandlerFrameKind::kCatchByClass);
  return verdict;
}

uint64_t handlerJudgements() {
  return g_judgements.load(std::memory_order_relaxed);
}

}  // namespace zentralog
