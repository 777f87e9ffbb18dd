// The events through which the application takes part in handling an exception, and their
// receivers: the exports of the module the exception lies in, the event components the
// application created, and one global handler per event.
#ifndef REPORTER_PIPELINE_ZENTRA_LOG_EVENTS_H_
#define REPORTER_PIPELINE_ZENTRA_LOG_EVENTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reporter/pipeline/exception_record.h"

namespace zentralog {

// Action codes of the action notification and action error events.
enum TZentraLogAction : std::uint8_t {
  atBeforeDialog = 0,
  atAfterDialog = 1,
  atBeforeLog = 2,
  atAfterLog = 3,
  atTerminateOrRestart = 8,
};

// One handler per event; an empty handler is skipped.
struct TZentraLogEventHandlers {
  // Clearing `handle` hands the exception back to the application.
  std::function<void(TZentraExceptionRecord&, bool& handle)> OnExceptionNotify;
  std::function<void(TZentraExceptionRecord&, bool& handle)> OnHandledExceptionNotify;
  std::function<void(TZentraExceptionRecord&, std::uint8_t action, bool& execute)>
      OnExceptionActionNotify;
  std::function<void(TZentraExceptionRecord&, std::uint8_t action, bool& retry)>
      OnExceptionErrorNotify;
  // Lines of the form name=value.
  std::function<void(TZentraExceptionRecord&, std::vector<std::string>& data)> OnCustomDataRequest;
  std::function<void(TZentraExceptionRecord&, std::vector<std::string>& files)>
      OnAttachedFilesRequest;
  std::function<void(TZentraExceptionRecord&, std::vector<std::string>& fields)>
      OnCustomWebFieldsRequest;
  std::function<void(TZentraExceptionRecord&, bool& closeDialog)> OnCustomButtonClick;
};

// An event component: registered for its lifetime; components are called from the last
// created to the first. Create and destroy components outside a handling.
class TZentraLog final : public TZentraLogEventHandlers {
 public:
  TZentraLog();
  ~TZentraLog();
  TZentraLog(const TZentraLog&) = delete;
  TZentraLog& operator=(const TZentraLog&) = delete;
};

// The global handlers.
TZentraLogEventHandlers& ZentraLogGlobalHandlers();

// Each runs one event for `record`: the export of the event's name in the module that holds
// the record's address when that is another module carrying a reporter, then the
// components, then the global handler. Handlers' exceptions are not caught here.
// `dispatchExceptionNotify` runs the handled-exception event when `handled` is set.
void dispatchExceptionNotify(TZentraExceptionRecord& record, bool handled, bool& handle);
void dispatchActionNotify(TZentraExceptionRecord& record, std::uint8_t action, bool& execute);
void dispatchErrorNotify(TZentraExceptionRecord& record, std::uint8_t action, bool& retry);
void dispatchCustomDataRequest(TZentraExceptionRecord& record, std::vector<std::string>& data);
void dispatchAttachedFilesRequest(TZentraExceptionRecord& record, std::vector<std::string>& files);
void dispatchCustomWebFieldsRequest(TZentraExceptionRecord& record,
                                    std::vector<std::string>& fields);
void dispatchCustomButtonClick(TZentraExceptionRecord& record, bool& closeDialog);

}  // namespace zentralog

// The same events delivered to this module by another module's reporter: the components'
// and global handlers run for `record`.
extern "C" {
void ZentraLog_ExceptionNotifyEvent(zentralog::TZentraExceptionRecord* record, bool* handle);
void ZentraLog_HandledExceptionNotifyEvent(zentralog::TZentraExceptionRecord* record, bool* handle);
void ZentraLog_ExceptionActionNotifyEvent(zentralog::TZentraExceptionRecord* record,
                                          std::uint8_t action, bool* execute);
void ZentraLog_ExceptionErrorNotifyEvent(zentralog::TZentraExceptionRecord* record,
                                         std::uint8_t action, bool* retry);
void ZentraLog_CustomDataRequestEventEx(zentralog::TZentraExceptionRecord* record,
                                        std::vector<std::string>* data);
void ZentraLog_AttachedFilesRequestEvent(zentralog::TZentraExceptionRecord* record,
                                         std::vector<std::string>* files);
void ZentraLog_CustomWebFieldsRequestEvent(zentralog::TZentraExceptionRecord* record,
                                           std::vector<std::string>* fields);
void ZentraLog_CustomButtonClickEvent(zentralog::TZentraExceptionRecord* record, bool* closeDialog);
}

#endif  // REPORTER_PIPELINE_ZENTRA_LOG_EVENTS_H_
