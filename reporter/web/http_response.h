// What a tracker server answered to the last request of a connection.
#ifndef REPORTER_WEB_HTTP_RESPONSE_H_
#define REPORTER_WEB_HTTP_RESPONSE_H_

#include <string>

namespace zentralog {

class THTTPResponse {
 public:
  THTTPResponse() = default;
  THTTPResponse(const THTTPResponse&) = default;
  THTTPResponse& operator=(const THTTPResponse&) = default;
  virtual ~THTTPResponse() = default;

  // Copies every field of `source`; a null source throws std::invalid_argument.
  virtual void Assign(const THTTPResponse* source);
  virtual void Clear();

  int StatusCode = 0;
  std::string StatusText;
  // CR LF separated.
  std::string RawHeaders;
  std::string Body;
  // The file part of the last requested path.
  std::string PageName;
  int ErrorCode = 0;
  std::string ErrorText;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_HTTP_RESPONSE_H_
