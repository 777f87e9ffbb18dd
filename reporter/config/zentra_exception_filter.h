// One exception filter: which exceptions it matches and how the reporter treats them.
#ifndef REPORTER_CONFIG_ZENTRA_EXCEPTION_FILTER_H_
#define REPORTER_CONFIG_ZENTRA_EXCEPTION_FILTER_H_

#include <cstdint>
#include <string>

namespace zentralog {

struct TZentraExceptionFilter {
  bool FilterActive = false;
  std::string FilterClassName;           // name of an exception class
  std::string FilterMessage;             // empty: keep the exception's own message
  std::uint8_t FilterExceptionKind = 0;  // 0 all exceptions, 1 handled only, 2 unhandled only
  std::uint8_t FilterDialog = 0;   // 0 none, 1 DialogMode, 2 message box, 3 compact, 4 detailed
  std::uint8_t FilterHandler = 0;  // 0 none, 1 the application's standard handling, 2 reporter
  std::uint8_t FilterAction = 0;   // 0 none, 1 terminate, 2 restart

  friend bool operator==(const TZentraExceptionFilter&, const TZentraExceptionFilter&) = default;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_EXCEPTION_FILTER_H_
