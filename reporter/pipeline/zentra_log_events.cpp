/*
 * Keeps a locked list of event components and runs each event through its receivers in turn: the
 * export that reporterModuleExport finds for the record's address, then the components from newest
 * to oldest, then the global handlers. The dispatch functions pass the shared bool or line list by
 * reference, so each receiver sees and can change what the earlier ones left. The extern "C"
 * functions at the end are the receiving side of those exports: they run only this module's
 * components and global handlers.
 */
#include "reporter/pipeline/zentra_log_events.h"

#include <algorithm>
#include <mutex>

#include "reporter/hooking/module_exports.h"

namespace zentralog {

namespace {

// Guards the component list against creation and destruction on other threads.
std::mutex& componentsLock() {
  static std::mutex lock;
  return lock;
}

// TZentraLogList: the components in creation order.
std::vector<TZentraLog*>& components() {
  static std::vector<TZentraLog*> list;
  return list;
}

// Calls `member` of every component from the last created to the first, then of the
// global handlers.
template <typename Member, typename... Args>
void runLocalHandlers(Member member, Args&&... args) {
  // The list is copied under the lock and the handlers run without it, so a handler that creates a
  // component does not block on this non-recursive mutex.
  std::vector<TZentraLog*> list;
  {
    const std::lock_guard<std::mutex> guard(componentsLock());
    list = components();
  }
  // Reverse order: with component A created before B, B's handler runs first, then A's, then the
  // global one.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // An empty std::function tests false and is skipped. The arguments go as lvalues, so every
    // handler gets the same bool or vector and sees earlier changes.
    if ((*it)->*member) {
      ((*it)->*member)(args...);
    }
  }
  if (ZentraLogGlobalHandlers().*member) {
    (ZentraLogGlobalHandlers().*member)(args...);
  }
}

}  // namespace

// Appended at the end, so a later component is called earlier.
TZentraLog::TZentraLog() {
  const std::lock_guard<std::mutex> guard(componentsLock());
  components().push_back(this);
}

// std::erase removes every entry equal to this, so the list holds no pointer to the object once it
// is gone.
TZentraLog::~TZentraLog() {
  const std::lock_guard<std::mutex> guard(componentsLock());
  std::erase(components(), this);
}

// Made on first use, so it exists whenever a dispatch or an export first asks for it.
TZentraLogEventHandlers& ZentraLogGlobalHandlers() {
  static TZentraLogEventHandlers handlers;
  return handlers;
}

void dispatchExceptionNotify(TZentraExceptionRecord& record, bool handled, bool& handle) {
  using Export = void (*)(TZentraExceptionRecord*, bool*);
  // The export name picks the handled or unhandled notification; a null symbol goes straight to
  // the local handlers.
  if (void* symbol =
          reporterModuleExport(record.address, handled ? "ZentraLog_HandledExceptionNotifyEvent"
                                                       : "ZentraLog_ExceptionNotifyEvent")) {
    // `handle` is passed by address, so the export's change reaches the local handlers and the
    // caller.
    reinterpret_cast<Export>(symbol)(&record, &handle);
  }
  runLocalHandlers(handled ? &TZentraLogEventHandlers::OnHandledExceptionNotify
                           : &TZentraLogEventHandlers::OnExceptionNotify,
                   record, handle);
}

void dispatchActionNotify(TZentraExceptionRecord& record, std::uint8_t action, bool& execute) {
  using Export = void (*)(TZentraExceptionRecord*, std::uint8_t, bool*);
  // `execute` ends as the last receiver left it.
  if (void* symbol = reporterModuleExport(record.address, "ZentraLog_ExceptionActionNotifyEvent")) {
    reinterpret_cast<Export>(symbol)(&record, action, &execute);
  }
  runLocalHandlers(&TZentraLogEventHandlers::OnExceptionActionNotify, record, action, execute);
}

void dispatchErrorNotify(TZentraExceptionRecord& record, std::uint8_t action, bool& retry) {
  using Export = void (*)(TZentraExceptionRecord*, std::uint8_t, bool*);
  if (void* symbol = reporterModuleExport(record.address, "ZentraLog_ExceptionErrorNotifyEvent")) {
    reinterpret_cast<Export>(symbol)(&record, action, &retry);
  }
  runLocalHandlers(&TZentraLogEventHandlers::OnExceptionErrorNotify, record, action, retry);
}

namespace {

// An event whose handlers fill or change a list of lines.
void dispatchListRequest(TZentraExceptionRecord& record, const char* exportName,
                         std::function<void(TZentraExceptionRecord&, std::vector<std::string>&)>
                             TZentraLogEventHandlers::*member,
                         std::vector<std::string>& lines) {
  using Export = void (*)(TZentraExceptionRecord*, std::vector<std::string>*);
  // One body serves the three list events; only the export name and the member differ.
  if (void* symbol = reporterModuleExport(record.address, exportName)) {
    reinterpret_cast<Export>(symbol)(&record, &lines);
  }
  runLocalHandlers(member, record, lines);
}

}  // namespace

// The name must match the extern "C" function below, suffix included.
void dispatchCustomDataRequest(TZentraExceptionRecord& record, std::vector<std::string>& data) {
  dispatchListRequest(record, "ZentraLog_CustomDataRequestEventEx",
                      &TZentraLogEventHandlers::OnCustomDataRequest, data);
}

void dispatchAttachedFilesRequest(TZentraExceptionRecord& record, std::vector<std::string>& files) {
  dispatchListRequest(record, "ZentraLog_AttachedFilesRequestEvent",
                      &TZentraLogEventHandlers::OnAttachedFilesRequest, files);
}

void dispatchCustomWebFieldsRequest(TZentraExceptionRecord& record,
                                    std::vector<std::string>& fields) {
  dispatchListRequest(record, "ZentraLog_CustomWebFieldsRequestEvent",
                      &TZentraLogEventHandlers::OnCustomWebFieldsRequest, fields);
}

void dispatchCustomButtonClick(TZentraExceptionRecord& record, bool& closeDialog) {
  using Export = void (*)(TZentraExceptionRecord*, bool*);
  if (void* symbol = reporterModuleExport(record.address, "ZentraLog_CustomButtonClickEvent")) {
    reinterpret_cast<Export>(symbol)(&record, &closeDialog);
  }
  runLocalHandlers(&TZentraLogEventHandlers::OnCustomButtonClick, record, closeDialog);
}

}  // namespace zentralog

using zentralog::TZentraExceptionRecord;
using zentralog::TZentraLogEventHandlers;

// Runs only local receivers and looks up no further export, so the event does not pass on again.
void ZentraLog_ExceptionNotifyEvent(TZentraExceptionRecord* record, bool* handle) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnExceptionNotify, *record, *handle);
}

void ZentraLog_HandledExceptionNotifyEvent(TZentraExceptionRecord* record, bool* handle) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnHandledExceptionNotify, *record, *handle);
}

void ZentraLog_ExceptionActionNotifyEvent(TZentraExceptionRecord* record, std::uint8_t action,
                                          bool* execute) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnExceptionActionNotify, *record, action,
                              *execute);
}

void ZentraLog_ExceptionErrorNotifyEvent(TZentraExceptionRecord* record, std::uint8_t action,
                                         bool* retry) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnExceptionErrorNotify, *record, action,
                              *retry);
}

// The caller's vector is edited in place through the pointer.
void ZentraLog_CustomDataRequestEventEx(TZentraExceptionRecord* record,
                                        std::vector<std::string>* data) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnCustomDataRequest, *record, *data);
}

void ZentraLog_AttachedFilesRequestEvent(TZentraExceptionRecord* record,
                                         std::vector<std::string>* files) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnAttachedFilesRequest, *record, *files);
}

void ZentraLog_CustomWebFieldsRequestEvent(TZentraExceptionRecord* record,
                                           std::vector<std::string>* fields) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnCustomWebFieldsRequest, *record, *fields);
}

void ZentraLog_CustomButtonClickEvent(TZentraExceptionRecord* record, bool* closeDialog) {
  zentralog::runLocalHandlers(&TZentraLogEventHandlers::OnCustomButtonClick, *record, *closeDialog);
}
