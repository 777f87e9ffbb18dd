/*
 * Builds the submitter's connections through a factory chosen at construction, and provides the
 * request-and-check step that trackers chain their page requests with. openConnection opens a
 * fresh connection per call from the entry's address and proxy; Send here is only a fallback for
 * overrides to replace.
 */
#include "reporter/web/http_send_report.h"

namespace zentralog {

THTTPSendReport::THTTPSendReport(TConnectionFactory connectionClass)
    : connectionClass_(std::move(connectionClass)) {
  // An empty std::function throws std::bad_function_call when called, so the default factory is
  // filled in here and openConnection can call it unchecked.
  if (!connectionClass_) {
    connectionClass_ = [](std::string_view address, std::string_view proxy) {
      return std::unique_ptr<THTTPConnectionBase>(
          OpenConnection<THTTPConnectionBase>(address, proxy));
    };
  }
}

TTrackerResult THTTPSendReport::Send(const TTrackerEntry& /*entry*/, THTTPResponse& /*response*/) {
  return trUnknownError;
}

std::unique_ptr<THTTPConnectionBase> THTTPSendReport::openConnection(
    const TTrackerEntry& entry) const {
  return connectionClass_(entry.address, entry.proxy);
}

bool requestPasses(THTTPConnectionBase& connection, THTTPResponse& response, bool progress,
                   std::string_view page, std::optional<std::string_view> required) {
  // The && short-circuits, so PageMatches is never consulted when Execute fails.
  return connection.Execute(response, progress) && connection.PageMatches(page, required, {});
}

}  // namespace zentralog
