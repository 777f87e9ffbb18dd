// How a way of sending records its failure: the warning of the reporter's pipeline.
#ifndef REPORTER_SEND_DELIVERY_FAILURES_H_
#define REPORTER_SEND_DELIVERY_FAILURES_H_

#include <functional>
#include <string_view>

#include "reporter/config/zentra_log_error_code.h"

namespace zentralog {

struct TDeliveryFailures {
  // Records `message` as the last warning with `code`.
  std::function<void(TZentraLogErrorCode code, std::string_view message)> warning;
  // Records the failure being handled (called inside a catch block) as "[section] message".
  std::function<void(TZentraLogErrorCode code, std::string_view section)> sectionFailure;
};

}  // namespace zentralog

#endif  // REPORTER_SEND_DELIVERY_FAILURES_H_
