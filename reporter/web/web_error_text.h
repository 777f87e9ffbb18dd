// The error codes and texts of the web requests. A transfer error of the web library is
// reported under the code of the table below that means the same; one without such a code
// keeps the library's own number (all below 12000).
#ifndef REPORTER_WEB_WEB_ERROR_TEXT_H_
#define REPORTER_WEB_WEB_ERROR_TEXT_H_

#include <string>
#include <string_view>

namespace zentralog {

// The web error code of a libcurl result code (0 stays 0).
int webErrorCode(int curlCode);

// `serverResponse` when it is not empty; otherwise the table's text for the code; otherwise
// the web library's message for a code of its own; otherwise empty.
std::string WebErrorText(int code, std::string_view serverResponse = {});

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_ERROR_TEXT_H_
