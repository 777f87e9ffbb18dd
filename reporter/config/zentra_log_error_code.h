// The codes of the warnings the reporter records about its own failures.
#ifndef REPORTER_CONFIG_ZENTRA_LOG_ERROR_CODE_H_
#define REPORTER_CONFIG_ZENTRA_LOG_ERROR_CODE_H_

#include <cstdint>

namespace zentralog {

enum TZentraLogErrorCode : std::uint8_t {
  eeNone,
  eeShowError,
  eeLogError,
  eeEmailMAPIError,
  eeEmailShellError,
  eeEmailSMTPError,
  eeWebHTTPError,
  eeWebHTTPSError,
  eeWebFTPError,
  eeWebTrakerError,
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_LOG_ERROR_CODE_H_
