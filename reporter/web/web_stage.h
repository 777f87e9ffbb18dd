// The web stage of a delivery: the report's files sent by HTTP, HTTPS or FTP, or filed in a
// bug tracker, with the delivery's events, progress display and warnings supplied by the
// caller.
#ifndef REPORTER_WEB_WEB_STAGE_H_
#define REPORTER_WEB_WEB_STAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/zentra_log_error_code.h"
#include "reporter/web/send_progress.h"

namespace zentralog {

class TZentraModuleOptions;

// The web delivery ways of `WebSendMode`.
enum TWebSendMode : std::uint8_t {
  wsmNone = 0,
  wsmHttp = 1,
  wsmHttps = 2,
  wsmFtp = 3,
  wsmBugzilla = 4,
  wsmFogBugz = 5,
  wsmMantis = 6,
};

// A file of the delivery: its path and the name it is attached under.
struct TWebFile {
  std::string path;
  std::string name;
};

// What the exception being reported gives a tracker entry.
struct TTrackerFacts {
  // The main module's version.
  std::string version;
  std::string className;
  std::string message;
  std::string identity;
};

// What the web stage needs of the delivery that runs it.
class TWebStageHost {
 public:
  virtual ~TWebStageHost() = default;
  // Read afresh for every attempt: event handlers may change them between retries.
  virtual const TZentraModuleOptions& Options() = 0;
  // The action-notification event; the result is the execute flag.
  virtual bool ActionNotify(std::uint8_t action) = 0;
  // The action-error event; the result is the retry flag.
  virtual bool ActionError(std::uint8_t action) = 0;
  // The custom web-fields event: lines name=value.
  virtual std::vector<std::string> CustomWebFields() = 0;
  // The attached-files list (after attachment preparation, the archive).
  virtual std::vector<TWebFile> AttachedFiles() = 0;
  virtual TTrackerFacts TrackerFacts() = 0;
  // Records a failure as the last warning: eeWebHTTPError, eeWebHTTPSError, eeWebFTPError or
  // eeWebTrakerError.
  virtual void ReportWarning(TZentraLogErrorCode code, std::string_view message) = 0;
  // The information box of a closed tracker entry (task-modal, top-most).
  virtual void ShowInformationBox(std::string_view caption, std::string_view text) = 0;
  // Text `index` of the options' text table, environment references expanded.
  virtual std::string Text(std::size_t index) = 0;
  virtual TSendProgress& Progress() = 0;
};

struct TWebStageResult {
  bool sent = false;
  // The closed-entry box was shown: the delivery shows no outcome box of its own.
  bool closedBoxShown = false;
};

// The web stage for `WebSendMode` 1 to 6, with retries while the action-error event asks
// for them.
TWebStageResult SendByWeb(TWebStageHost& host);

// The tracker stage; the result is a TTrackerResult.
std::uint8_t SubmitToTracker(TWebStageHost& host, bool& closedBoxShown);

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_STAGE_H_
