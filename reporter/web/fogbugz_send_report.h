// Filing an error in a FogBugz tracker.
#ifndef REPORTER_WEB_FOGBUGZ_SEND_REPORT_H_
#define REPORTER_WEB_FOGBUGZ_SEND_REPORT_H_

#include "reporter/web/http_send_report.h"

namespace zentralog {

class THTTPFogBugzSendReport final : public THTTPSendReport {
 public:
  using THTTPSendReport::THTTPSendReport;

  // THTTPSendReport:
  TTrackerResult Send(const TTrackerEntry& entry, THTTPResponse& response) override;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_FOGBUGZ_SEND_REPORT_H_
