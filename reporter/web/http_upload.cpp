/*
 * Posts form fields and files as one multipart body through the run-time bound web library.
 * uploadBody assembles the whole body first, so its size is known as the total before anything is
 * sent. The progress callback then sees starting, connected and each piece written. A non-200
 * answer or a transfer error becomes the return code, with a matching text.
 */
#include "reporter/web/http_upload.h"

#include <optional>

#include "reporter/support/whole_file.h"
#include "reporter/web/basic_authorization.h"
#include "reporter/web/multipart_body.h"
#include "reporter/web/web_error_text.h"

namespace zentralog {

namespace {

constexpr int kWebLibraryMissing = -1;
constexpr int kStatusOk = 200;

std::string uploadBody(TMultipartBody& body, const std::vector<std::string>& fields,
                       const std::vector<std::string>& names,
                       const std::vector<std::string>& paths) {
  for (const std::string& line : fields) {
    // Splits at the first '=': "a=b=c" gives name "a" and value "b=c", and a line without '='
    // gives the whole line as the name with an empty value.
    const std::size_t equals = line.find('=');
    body.addField(line.substr(0, equals),
                  equals == std::string::npos ? "" : line.substr(equals + 1));
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // An unreadable or absent file is left out, but the part name keeps its index in `paths`: a
    // missing second file leaves zl_upload_file_0 and zl_upload_file_2.
    const std::optional<std::string> bytes = readWholeFile(paths[i]);
    if (!bytes)
      continue;
    body.addFile("zl_upload_file_" + std::to_string(i), i < names.size() ? names[i] : "", *bytes);
  }
  return body.finish();
}

}  // namespace

int UploadByHttp(const std::string& host, const std::string& path, const std::string& user,
                 std::string& errorText, const TUploadProgress& progress,
                 const std::vector<std::string>& fields, const std::vector<std::string>& names,
                 const std::vector<std::string>& paths, bool secure, std::uint16_t port,
                 const std::string& password, const TWebProxy& proxy) {
  errorText.clear();
  const TWebLibrary* library = BindWinINet();
  if (library == nullptr)
    return kWebLibraryMissing;

  TMultipartBody multipart;
  TWebRequest request;
  request.headers.push_back(multipart.contentTypeHeader());
  const std::string body = uploadBody(multipart, fields, names, paths);
  const auto notify = [&](TUploadStep step, std::uint64_t done) {
    if (progress)
      progress(step, body.size(), done);
  };

  notify(kUploadStarting, 0);
  TWebTransfer transfer(*library, proxy, false);
  notify(kUploadConnected, 0);
  request.verb = TWebVerb::kPost;
  request.scheme = secure ? "https" : "http";
  request.host = host;
  request.port = port != 0 ? port : (secure ? 443 : 80);
  request.path = path;
  if (!user.empty() || !password.empty()) {
    request.headers.push_back(basicAuthorizationHeader(user, password));
  }
  request.body = body;
  request.pieceSize = 1024;
  request.onPiece = [&](std::size_t written) { notify(kUploadSending, written); };

  TWebAnswer answer;
  int result = transfer.perform(request, answer);
  // A completed transfer that answers, say, status 404 returns 404 with the server's status text.
  if (result == 0 && answer.status != kStatusOk) {
    result = answer.status;
    errorText = answer.statusText;
  }
  if (result != 0 && errorText.empty())
    errorText = WebErrorText(result);
  return result;
}

}  // namespace zentralog
