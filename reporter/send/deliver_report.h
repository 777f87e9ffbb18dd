// The whole delivery of a report: the temporary files that travel with it, the e-mail and
// web stages, the outcome shown to the user, the failure options, and the clean-up.
#ifndef REPORTER_SEND_DELIVER_REPORT_H_
#define REPORTER_SEND_DELIVER_REPORT_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "reporter/web/web_stage.h"

namespace zentralog {

class TSendProgressSession;
class TZentraModuleOptions;
struct TDeliveryFailures;

// What a delivery needs of the pipeline that runs it. Called on the delivering thread.
class TDeliveryHost {
 public:
  virtual ~TDeliveryHost() = default;
  // Read afresh at every use: event handlers may change them.
  virtual const TZentraModuleOptions& Options() = 0;
  // The action-notification event; the result is the execute flag.
  virtual bool ActionNotify(std::uint8_t action) = 0;
  // The action-error event; the result is the retry flag.
  virtual bool ActionError(std::uint8_t action) = 0;
  // The attached-files event: the handlers add (or remove) paths.
  virtual void AttachedFilesRequest(std::vector<std::string>& files) = 0;
  virtual std::vector<std::string> CustomWebFields() = 0;
  virtual TTrackerFacts TrackerFacts() = 0;
  // The text delivered as the report, and the current bug report.
  virtual std::string SendText() = 0;
  virtual std::string CurrentReport() = 0;
  // The log file's full name; the folder that holds it keeps failed archives.
  virtual std::string LogFileName() = 0;
  virtual bool ScreenshotChosen() = 0;
  virtual std::time_t ErrorTime() = 0;
  virtual void ClearLastWarning() = 0;
  // Where the ways of sending, web ones included, record their failures.
  virtual const TDeliveryFailures& Failures() = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
  // A task-modal, top-most box with an OK button: the error icon, else the information icon.
  virtual void ShowMessageBox(const std::string& caption, const std::string& text, bool error) = 0;
  // Shows the send-progress dialog when the options ask for it; null when none is shown.
  virtual TSendProgressSession* ShowSendProgress(bool topMost) = 0;
  // The same dialog as the web stage drives it.
  virtual TSendProgress& WebProgress() = 0;
};

// Delivers the report; the outcome is shown (with `ShowSendResult`) and drives the failure
// options. The temporary files are removed in every case. Never throws.
void DeliverReport(TDeliveryHost& host);

}  // namespace zentralog

#endif  // REPORTER_SEND_DELIVER_REPORT_H_
