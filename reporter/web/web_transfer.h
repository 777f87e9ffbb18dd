// One web library session: a handle that keeps its connection (and, when asked, its
// cookies) from one request to the next, the proxy it goes through, and a request that sends
// a body in pieces and collects the answer's status, headers and body.
#ifndef REPORTER_WEB_WEB_TRANSFER_H_
#define REPORTER_WEB_WEB_TRANSFER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/web/web_library.h"

namespace zentralog {

// An explicit proxy; an empty server leaves the system's preconfigured access in place.
struct TWebProxy {
  std::string server;
  std::uint16_t port = 0;
  std::string user;
  std::string password;
};

enum class TWebVerb : std::uint8_t { kGet, kPost, kFtpStore };

struct TWebRequest {
  TWebVerb verb = TWebVerb::kGet;
  // "http", "https" or "ftp".
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  // Relative to the server; a leading "/" or a whole address is reduced to the path.
  std::string path;
  std::vector<std::string> headers;
  // FTP log-in; empty logs in anonymously.
  std::string user;
  std::string password;
  std::string_view body;
  // The body is handed over in pieces of this size; `onPiece` runs after each with the
  // bytes handed over so far.
  std::size_t pieceSize = 1024;
  std::function<void(std::size_t written)> onPiece;
  // Runs after each block of the answer's body with the bytes received so far and the
  // declared content length (0 when none was declared).
  std::function<void(std::size_t received, std::size_t contentLength)> onReceived;
};

struct TWebAnswer {
  int status = 0;
  std::string statusText;
  // The final answer's header lines, CR LF separated (status line included).
  std::string rawHeaders;
  std::string body;
  // The last line an FTP server answered.
  std::string serverLine;

  // The value of the header `name` (compared without regard to case); empty when missing.
  std::string header(std::string_view name) const;
};

class TWebTransfer final {
 public:
  // `keepCookies` keeps the cookies servers set for the handle's later requests.
  TWebTransfer(const TWebLibrary& library, TWebProxy proxy, bool keepCookies);
  ~TWebTransfer();
  TWebTransfer(const TWebTransfer&) = delete;
  TWebTransfer& operator=(const TWebTransfer&) = delete;

  // False when the library could not make a handle.
  bool isOpen() const { return handle_ != nullptr; }

  // Runs the request; the result is 0 or a web error code (WebErrorText).
  int perform(const TWebRequest& request, TWebAnswer& answer);

 private:
  const TWebLibrary& library_;
  TWebProxy proxy_;
  bool keepCookies_;
  void* handle_;
};

// Test seams: the certificate authorities that HTTPS peers are verified against (empty: the
// system's store), and the time-outs of connecting and of a transfer that stalls.
void setWebCertificateAuthorityForTesting(std::string pemFile);
void setWebTimeoutsForTesting(long connectSeconds, long stallSeconds);

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_TRANSFER_H_
