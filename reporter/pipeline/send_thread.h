// A delivery that goes on after the handling, on a thread of its own, while the program
// goes on too.
#ifndef REPORTER_PIPELINE_SEND_THREAD_H_
#define REPORTER_PIPELINE_SEND_THREAD_H_

#include <exception>
#include <functional>
#include <memory>

#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/pipeline/exception_record.h"
#include "reporter/pipeline/pipeline_delivery.h"

namespace zentralog {

// What the handling hands over to its delivery thread.
struct TSendThreadDuties {
  // Copies of the options in force and of the record; the record's options are `options`
  // and its call stack is `callStack`, both owned here.
  std::unique_ptr<TZentraModuleOptions> options;
  TZentraExceptionRecord record;
  std::unique_ptr<TZentraStackList> callStack;
  // Keeps the record's exception object alive; when it could not be held, the record's
  // exception is invalid.
  std::exception_ptr exception;
  // The delivery; its record and event runner are set by the thread.
  TPipelineDelivery delivery;
  // The screenshot's temporary file was written for the delivery.
  bool screenshotSaved = false;
  // The automatic termination rule, applied to `options` after the delivery.
  std::function<void(TZentraModuleOptions&)> applyBurstRule;
};

// The exception that the waiting capturing thread is handling, held so that its object
// outlives the thread's catch block; null when that thread handles no exception or another
// object than `exception`'s. Runs through the posting slot: call it from the handling.
std::exception_ptr holdCaughtException(const ExceptionObject& exception);

// Starts the delivery thread: detached, of the highest priority the process may give, and
// never registered. It takes the handling lock for its whole run (a further exception waits
// until it ends), delivers the report, removes the screenshot's file, applies the automatic
// termination rule, frees the call stack and carries out a pending after-error action. The
// delivery's events run on that thread: the capturing thread has gone on by then, so they
// cannot be posted to it. The program's exit waits for the deliveries still running (unless
// it exits from a handling). False when no thread could be made.
bool startSendThread(const std::shared_ptr<TSendThreadDuties>& duties);

// The duties after a delivery, on the calling thread (the delivery thread's, or the
// handling's when no thread could be made).
void carryOutSendDuties(TSendThreadDuties& duties);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_SEND_THREAD_H_
