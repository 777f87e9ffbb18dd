// The report's files sent to a web address as one multipart form by HTTP or HTTPS.
#ifndef REPORTER_WEB_HTTP_UPLOAD_H_
#define REPORTER_WEB_HTTP_UPLOAD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/web/upload_progress.h"
#include "reporter/web/web_transfer.h"

namespace zentralog {

// The fields (lines name=value) and every existing file of `paths` (as part
// "zl_upload_file_<i>" named names[i]) posted to `path` on host:port, with Basic
// authorisation when user or password is given. Returns 0 for an answer 200, -1 when the web
// library is missing, else the web error code or the HTTP status; `errorText` then holds
// the status text or WebErrorText of the code.
int UploadByHttp(const std::string& host, const std::string& path, const std::string& user,
                 std::string& errorText, const TUploadProgress& progress,
                 const std::vector<std::string>& fields, const std::vector<std::string>& names,
                 const std::vector<std::string>& paths, bool secure, std::uint16_t port,
                 const std::string& password, const TWebProxy& proxy);

}  // namespace zentralog

#endif  // REPORTER_WEB_HTTP_UPLOAD_H_
