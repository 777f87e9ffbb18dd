// A connection to a tracker server that fills in its HTML forms the way a user would: GET,
// form and multipart POST requests with redirects and refresh pages followed by hand,
// cookies kept, and the fields of the next request copied from the last answer.
#ifndef REPORTER_WEB_HTTP_CONNECTION_BASE_H_
#define REPORTER_WEB_HTTP_CONNECTION_BASE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/web/http_response.h"
#include "reporter/web/web_transfer.h"

namespace zentralog {

enum THTTPMethod : std::uint8_t { hmGet = 0, hmPostForm = 1, hmPostMultipart = 2 };

// The events a connection reports through DoProgress.
enum THTTPProgressEvent : std::uint8_t {
  peConnecting = 0,
  peConnected = 1,
  peLogin = 2,
  peSelectProject = 3,
  peSearching = 4,
  peModifying = 5,
  peSending = 6,
  peSent = 7,
  peDisconnecting = 8,
  peDisconnected = 9,
};

class THTTPConnectionBase {
 public:
  // Takes the server, its base path and the user from `address`, the proxy from `proxy`
  // (port 8080 when none is given). Nothing is set up when the web library is missing.
  // Call Open before the first request (OpenConnection does both).
  THTTPConnectionBase(std::string_view address, std::string_view proxy);
  virtual ~THTTPConnectionBase();
  THTTPConnectionBase(const THTTPConnectionBase&) = delete;
  THTTPConnectionBase& operator=(const THTTPConnectionBase&) = delete;

  // Opens the session; throws std::runtime_error "Cannot create an HTTP connection with the
  // host: <host>" when the library cannot make one.
  virtual void Open();
  virtual void Close();
  virtual void DoProgress(std::uint8_t event, int value);

  void SetRequest(std::string_view relativePath, THTTPMethod method);
  void AddField(std::string_view name, std::string_view value);
  void AddFile(std::string_view name, std::string_view path);
  void AddInputField(std::string_view name);
  void AddTextAreaField(std::string_view name);
  void AddSelectedField(std::string_view name);
  void AddOptionField(std::string_view name, std::string_view optionText);
  // The input's value with the number after " - " (up to "]") raised by one; false, with
  // nothing added, when that number is 9999 or more.
  bool AddCountedField(std::string_view name);
  void AddSummaryField(std::string_view name, std::string_view version, std::string_view className,
                       std::string_view identity);
  void AddSearchField(std::string_view name, std::string_view className, std::string_view identity);

  // Sends the request, following 302 answers and refresh headers; fills `response` and, on
  // success, the connection's own copy. False when the library is missing or a request
  // failed (its code and text are in `response`).
  bool Execute(THTTPResponse& response, bool progress);

  // The last answer's page name equals `pageName` and its body contains `required` and not
  // `forbidden` (all without regard to case); a missing part is not tested.
  bool PageMatches(std::optional<std::string_view> pageName,
                   std::optional<std::string_view> required,
                   std::optional<std::string_view> forbidden) const;

  const THTTPResponse& Response() const { return response_; }
  const std::string& Path() const { return path_; }
  const std::string& BasePath() const { return basePath_; }
  const std::string& Host() const { return host_; }
  std::uint16_t Port() const { return port_; }
  bool Secure() const { return secure_; }
  const std::vector<std::string>& Fields() const { return fields_; }

 protected:
  // Closes the session when it is open (for destructors of descendants).
  void closeIfOpen();

 private:
  bool bound_ = false;
  THTTPResponse response_;
  std::string path_;
  std::string basePath_;
  std::string host_;
  std::uint16_t port_ = 0;
  bool secure_ = false;
  std::string user_;
  std::string password_;
  std::vector<std::string> files_;
  std::vector<std::string> fields_;
  THTTPMethod method_ = hmGet;
  TWebProxy proxy_;
  std::unique_ptr<TWebTransfer> transfer_;
};

// A connection of type `Connection` made and opened.
template <typename Connection, typename... Arguments>
std::unique_ptr<Connection> OpenConnection(Arguments&&... arguments) {
  auto connection = std::make_unique<Connection>(std::forward<Arguments>(arguments)...);
  connection->Open();
  return connection;
}

}  // namespace zentralog

#endif  // REPORTER_WEB_HTTP_CONNECTION_BASE_H_
