// What the handling pipeline keeps across exceptions.
#ifndef REPORTER_PIPELINE_PROCESS_EXCEPTION_H_
#define REPORTER_PIPELINE_PROCESS_EXCEPTION_H_

#include <cstdint>
#include <memory>
#include <string>

#include "reporter/callstack/zentra_stack_list.h"

namespace zentralog {

struct PipelineHistory {
  std::uint32_t handledErrors = 0;
  std::string lastBugReport;
  std::string lastExceptionMessage;
  std::string identity;
  std::uintptr_t lastHandledAddress = 0;
};

// A copy of the history; call it outside a handling or from an event.
PipelineHistory pipelineHistory();

// The call stack kept for `threadId` by a handling with catch kind 2 (an exception that only
// the thread start wrapper catches); null when none is kept for that thread. Taking it
// forgets it.
std::unique_ptr<TZentraStackList> takeKeptCallStack(std::int32_t threadId);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_PROCESS_EXCEPTION_H_
