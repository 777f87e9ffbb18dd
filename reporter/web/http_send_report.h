// Filing an error in a bug tracker through its own HTML forms: the entry's data, the result
// codes and the submitter every tracker's submitter descends from.
#ifndef REPORTER_WEB_HTTP_SEND_REPORT_H_
#define REPORTER_WEB_HTTP_SEND_REPORT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "reporter/web/http_connection_base.h"

namespace zentralog {

enum TTrackerResult : std::uint8_t {
  trSuccess = 0,
  trBugClosed = 1,
  trUnknownError = 2,
  trInvalidLogin = 3,
  trInvalidSelection = 4,
  trInvalidSearch = 5,
  trInvalidInsert = 6,
  trInvalidModify = 7,
};

// What a submitter files.
struct TTrackerEntry {
  std::string version;
  std::string className;
  std::string message;
  // The error identity: four hexadecimal digits.
  std::string identity;
  // BuildUrl of the tracker's address and of the proxy.
  std::string address;
  std::string proxy;
  std::string user;
  std::string password;
  std::string project;
  std::string category;
  std::string assignTo;
  // The archive to attach; empty for none.
  std::string file;
  // "ID=<account>" or empty.
  std::string accountField;
};

// Makes an opened connection for an address and a proxy text.
using TConnectionFactory = std::function<std::unique_ptr<THTTPConnectionBase>(
    std::string_view address, std::string_view proxy)>;

class THTTPSendReport {
 public:
  // Without a factory the connections are plain THTTPConnectionBase.
  explicit THTTPSendReport(TConnectionFactory connectionClass = {});
  virtual ~THTTPSendReport() = default;
  THTTPSendReport(const THTTPSendReport&) = delete;
  THTTPSendReport& operator=(const THTTPSendReport&) = delete;

  // Files the entry; `response` holds the last answer. The plain submitter knows no tracker
  // and gives trUnknownError.
  virtual TTrackerResult Send(const TTrackerEntry& entry, THTTPResponse& response);

 protected:
  std::unique_ptr<THTTPConnectionBase> openConnection(const TTrackerEntry& entry) const;

 private:
  TConnectionFactory connectionClass_;
};

// Runs the prepared request of `connection` and tests its answer with PageMatches(page,
// required); a failed request fails the test.
bool requestPasses(THTTPConnectionBase& connection, THTTPResponse& response, bool progress,
                   std::string_view page, std::optional<std::string_view> required = {});

}  // namespace zentralog

#endif  // REPORTER_WEB_HTTP_SEND_REPORT_H_
