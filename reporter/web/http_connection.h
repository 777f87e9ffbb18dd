// The reporter's tracker connection: its progress shows on the send-progress display.
#ifndef REPORTER_WEB_HTTP_CONNECTION_H_
#define REPORTER_WEB_HTTP_CONNECTION_H_

#include <functional>
#include <string>

#include "reporter/web/http_connection_base.h"
#include "reporter/web/send_progress.h"

namespace zentralog {

// The text of the customisable text table at an index.
using TTextLookup = std::function<std::string(std::size_t index)>;

class THTTPConnection final : public THTTPConnectionBase {
 public:
  THTTPConnection(std::string_view address, std::string_view proxy, TSendProgress& progress,
                  TTextLookup text);
  ~THTTPConnection() override;

  // THTTPConnectionBase:
  void DoProgress(std::uint8_t event, int value) override;

 private:
  TSendProgress& progress_;
  TTextLookup text_;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_HTTP_CONNECTION_H_
