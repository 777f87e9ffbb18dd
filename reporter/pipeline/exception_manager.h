// The entries through which every captured exception reaches the handling pipeline: the
// exported `ExceptionManager`, `HandleCapturedException` which serialises handling and
// runs `ProcessException` on a handling thread, and the pipeline itself.
#ifndef REPORTER_PIPELINE_EXCEPTION_MANAGER_H_
#define REPORTER_PIPELINE_EXCEPTION_MANAGER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/saved_context.h"
#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/capture/exception_object.h"
#include "reporter/capture/handler_verdict.h"
#include "reporter/report/active_window_texts.h"

namespace zentralog {

// Where an exception comes from, as the caller of `ExceptionManager` says.
enum TExceptionKind : std::uint8_t {
  ekGeneral = 0,
  ekApplication = 1,
  ekWebRequest = 2,
};

// What travels with a captured exception to the pipeline.
struct TExceptNotifyParams {
  bool handled = false;
  // Registers of the faulting or raising code, or null.
  const platform::SavedContext* context = nullptr;
  // A call-stack list made before the pipeline runs, or null.
  std::unique_ptr<TZentraStackList> preparedStack;
  // A copy of the faulting thread's stack taken at the raise, from the raise position on;
  // when present the call stack is read from it instead of the stack range.
  std::vector<std::byte> raiseStack;
  // The stack range of the faulting thread; 0 when unknown.
  std::uintptr_t stackTop = 0;
  std::uintptr_t stackLow = 0;
  std::int32_t threadId = 0;
  // The active window and the focused control when the exception was captured (empty
  // without a window-system provider).
  ActiveWindowTexts activeWindow;
};

// The arguments of one handling.
struct CapturedArguments {
  ExceptionObject exception;
  // The raise address; when `returnAddress` is set it is already the raising call
  // instruction, 5 bytes before the return address the raise saw.
  std::uintptr_t address = 0;
  bool returnAddress = false;
  CatchKind catchKind = CatchKind::kOrdinary;
  std::uintptr_t module = 0;
  TExceptionKind kind = ekGeneral;
};

// Serialises handling and runs `ProcessException` on a handling thread while the calling
// thread waits and runs what the handling thread posts for it. True: the caller goes on
// with its own default handling; false: the exception has been dealt with. A capture on a
// thread that is already handling one is swallowed (false).
bool HandleCapturedException(const CapturedArguments& arguments, TExceptNotifyParams params);

// The handling pipeline for one exception; same result as HandleCapturedException. Runs
// under the handling lock.
bool ProcessException(const CapturedArguments& arguments, TExceptNotifyParams& params);

// The handling lock: recursive, held for each whole handling.
std::recursive_mutex& handlingLock();

// Whether the calling thread runs a handling: a capturing thread inside
// HandleCapturedException, a handling thread, or a thread inside a ScopedHandling.
bool isHandlingThread();

// For a program that is asked to end (a termination signal): when an exception is being
// handled anywhere in the process, closes the handling's dialogs as by their close button
// (the one open now and those it opens later, so the handling goes on to its end) and
// answers true; false when none is being handled. Thread-safe; not for signal handlers. A
// caller on the capturing thread of the handling gets true until it has returned from it.
bool closeHandlingDialogs();

// Marks the calling thread as running a handling while alive: a capture on it is swallowed.
class ScopedHandling final {
 public:
  ScopedHandling();
  ~ScopedHandling();
  ScopedHandling(const ScopedHandling&) = delete;
  ScopedHandling& operator=(const ScopedHandling&) = delete;
};

// The parameters of an exception handed over after its raise: when the raise stack copy
// holds the calling thread's raise of `address`, the call stack is read from that copy.
TExceptNotifyParams paramsWithRaiseStack(std::uintptr_t address);

}  // namespace zentralog

// Hands an exception to the reporter: `object` of dynamic type `type` (both null for the
// exception being handled by the calling thread's catch block), raised at `address`, from
// the source `kind` (TExceptionKind), by the module whose load address is `module`. True
// when the caller must go on with its own default handling.
extern "C" bool ExceptionManager(void* object, const std::type_info* type, void* address,
                                 std::uint8_t kind, std::uintptr_t module);

#endif  // REPORTER_PIPELINE_EXCEPTION_MANAGER_H_
