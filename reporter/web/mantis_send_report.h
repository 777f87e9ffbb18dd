// Filing an error in a Mantis tracker.
#ifndef REPORTER_WEB_MANTIS_SEND_REPORT_H_
#define REPORTER_WEB_MANTIS_SEND_REPORT_H_

#include "reporter/web/http_send_report.h"

namespace zentralog {

class THTTPMantisSendReport final : public THTTPSendReport {
 public:
  using THTTPSendReport::THTTPSendReport;

  // THTTPSendReport:
  TTrackerResult Send(const TTrackerEntry& entry, THTTPResponse& response) override;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_MANTIS_SEND_REPORT_H_
