#include "reporter/pipeline/handling_state.h"

#include "reporter/log/current_log.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/pipeline/process_exception.h"
#include "reporter/pipeline/zentra_log_events.h"

namespace zentralog {

void buildHandlingState() {
  static_cast<void>(pipelineHistory());
  static_cast<void>(handlingLock());
  static_cast<void>(ZentraLogGlobalHandlers());
  // A component registers with, and unregisters from, the list of components.
  { const TZentraLog component; }
  setFailureContext(0, {});
  freeCurrentLog();
}

}  // namespace zentralog
