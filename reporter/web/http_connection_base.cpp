/*
 * Drives a tracker's web forms through one web transfer that is opened once, reused for every
 * request and then closed. A caller sets a path and method, adds fields and files (often copied
 * from the last answer with the Add...Field methods), then calls Execute. The answer is kept as
 * the connection's own copy, which the next Add...Field calls and PageMatches read. Fields and
 * files are stored as "name=value" lines and split again when the query or body is built. Execute
 * repeats the request for 302 answers and refresh pages, up to a fixed limit.
 */
#include "reporter/web/http_connection_base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "reporter/support/ascii_case.h"
#include "reporter/support/file_name_part.h"
#include "reporter/support/whole_file.h"
#include "reporter/web/basic_authorization.h"
#include "reporter/web/html_form_reader.h"
#include "reporter/web/multipart_body.h"
#include "reporter/web/url_parts.h"
#include "reporter/web/web_error_text.h"
#include "reporter/web/web_text.h"

namespace zentralog {

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusFound = 302;
// Bytes per piece of a request body; each piece written reports send progress.
constexpr std::size_t kPieceSize = 4096;
// A server that keeps redirecting is given up after this many answers.
constexpr int kMostRedirects = 20;
// The web error code of libcurl's "too many redirects".
constexpr int kCurlTooManyRedirects = 47;
// AddCountedField refuses to count at or beyond this value.
constexpr int kLastCountedValue = 9999;

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  return lowerCase(text).find(lowerCase(part)) != std::string::npos;
}

// Splits at the first '=', so a value may itself contain '='. A line without '=' is all name, with
// an empty value.
std::pair<std::string_view, std::string_view> splitLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return {line, {}};
  return {line.substr(0, equals), line.substr(equals + 1)};
}

// An empty whole counts as done. For example, 2048 of 4096 gives 50.
int roundedPercent(std::size_t part, std::size_t whole) {
  if (whole == 0)
    return 100;
  return static_cast<int>(
      std::lround(static_cast<double>(part) / static_cast<double>(whole) * 100));
}

// Where a refresh header points: the text after "url=", or the whole value without one.
std::string refreshTarget(std::string_view value) {
  // The search ignores case: "5; URL=next.php" gives "next.php".
  const std::size_t at = lowerCase(value).find("url=");
  return std::string(trimmed(at == std::string::npos ? value : value.substr(at + 4)));
}

}  // namespace

THTTPConnectionBase::THTTPConnectionBase(std::string_view address, std::string_view proxy) {
  bound_ = BindWinINet() != nullptr;
  if (!bound_)
    return;
  const TUrlParts parts = SplitUrl(address);
  user_ = parts.user;
  password_ = parts.password;
  host_ = parts.host;
  basePath_ = parts.path.substr(0, parts.path.find('?'));
  if (!basePath_.ends_with('/'))
    basePath_ += '/';
  secure_ = equalsIgnoringCase(parts.scheme, "https");
  port_ = parts.port != 0 ? parts.port : (secure_ ? 443 : 80);

  const TUrlParts proxyParts = SplitUrl(proxy);
  proxy_.user = proxyParts.user;
  proxy_.password = proxyParts.password;
  proxy_.server = proxyParts.host;
  proxy_.port = proxyParts.port != 0 ? proxyParts.port : 8080;
}

THTTPConnectionBase::~THTTPConnectionBase() {
  closeIfOpen();
}

void THTTPConnectionBase::Open() {
  DoProgress(peConnecting, 0);
  // Without the web library, Open returns quietly after the first event, and Execute later fails
  // for lack of a transfer.
  const TWebLibrary* library = BindWinINet();
  if (library == nullptr)
    return;
  transfer_ = std::make_unique<TWebTransfer>(*library, proxy_, true);
  // A transfer that did not open is dropped before throwing, so closeIfOpen afterwards finds
  // nothing to close.
  if (!transfer_->isOpen()) {
    transfer_.reset();
    throw std::runtime_error("Cannot create an HTTP connection with the host: " + host_);
  }
  DoProgress(peConnected, 0);
}

void THTTPConnectionBase::Close() {
  DoProgress(peDisconnecting, 0);
  // Resetting the transfer ends the session. Close reports both events even when no transfer was
  // open.
  transfer_.reset();
  DoProgress(peDisconnected, 0);
}

void THTTPConnectionBase::closeIfOpen() {
  if (transfer_)
    Close();
}

void THTTPConnectionBase::DoProgress(std::uint8_t /*event*/, int /*value*/) {}

void THTTPConnectionBase::SetRequest(std::string_view relativePath, THTTPMethod method) {
  path_ = basePath_ + std::string(relativePath);
  method_ = method;
  // Fields and files of the previous request are cleared, so each request starts empty.
  fields_.clear();
  files_.clear();
}

void THTTPConnectionBase::AddField(std::string_view name, std::string_view value) {
  fields_.push_back(std::string(name) + "=" + std::string(value));
}

void THTTPConnectionBase::AddFile(std::string_view name, std::string_view path) {
  files_.push_back(std::string(name) + "=" + std::string(path));
}

void THTTPConnectionBase::AddInputField(std::string_view name) {
  // Reads the last answer kept by Execute, so a page must have been fetched first. An empty input
  // value adds nothing.
  const std::string value = GetInputValue(response_.Body, name);
  if (!value.empty())
    AddField(name, value);
}

void THTTPConnectionBase::AddTextAreaField(std::string_view name) {
  if (!HasTextArea(response_.Body, name))
    return;
  // Unlike AddInputField, a text area that exists is added even when its content is empty.
  AddField(name, GetTextAreaValue(response_.Body, name));
}

void THTTPConnectionBase::AddSelectedField(std::string_view name) {
  if (!HasSelect(response_.Body, name))
    return;
  AddField(name, GetSelectValue(response_.Body, name));
}

void THTTPConnectionBase::AddOptionField(std::string_view name, std::string_view optionText) {
  if (!HasSelect(response_.Body, name))
    return;
  AddField(name, GetSelectOptionByText(response_.Body, name, optionText));
}

bool THTTPConnectionBase::AddCountedField(std::string_view name) {
  std::string value = GetInputValue(response_.Body, name);
  // Looks for a count written the way AddSummaryField writes it: "[v1 - 7]: C (x)" becomes "[v1 -
  // 8]: C (x)". Without " - ", or when the text up to ']' is not a whole number (a leading '+' is
  // allowed), the value is added unchanged.
  const std::size_t dash = value.find(" - ");
  if (dash != std::string::npos) {
    const std::size_t begin = dash + 3;
    const std::size_t close = value.find(']', begin);
    const std::size_t end = close == std::string::npos ? value.size() : close;
    long long count = 0;
    const char* first = value.data() + begin;
    const char* last = value.data() + end;
    if (first != last && *first == '+')
      ++first;
    const auto [stop, error] = std::from_chars(first, last, count);
    if (error == std::errc{} && stop == last && first != last) {
      if (count >= kLastCountedValue)
        return false;
      value.replace(begin, end - begin, std::to_string(count + 1));
    }
  }
  AddField(name, value);
  return true;
}

void THTTPConnectionBase::AddSummaryField(std::string_view name, std::string_view version,
                                          std::string_view className, std::string_view identity) {
  AddField(name, "[v" + std::string(version) + " - 1]: " + std::string(className) + " (" +
                     std::string(identity) + ")");
}

void THTTPConnectionBase::AddSearchField(std::string_view name, std::string_view className,
                                         std::string_view identity) {
  AddField(name, std::string(className) + " (" + std::string(identity) + ")");
}

bool THTTPConnectionBase::Execute(THTTPResponse& response, bool progress) {
  if (BindWinINet() == nullptr || !transfer_)
    return false;
  response.Clear();
  TPathParts parts = SplitPath(path_);
  response.PageName = parts.fileName;

  // Each pass sends one request. After 20 answers that each asked for another request, the next
  // pass gives up with the too-many-redirects code.
  for (int answers = 0;; ++answers) {
    if (answers == kMostRedirects) {
      response.ErrorCode = webErrorCode(kCurlTooManyRedirects);
      response.ErrorText = WebErrorText(response.ErrorCode);
      return false;
    }
    TWebRequest request;
    request.scheme = secure_ ? "https" : "http";
    request.host = host_;
    request.port = port_;
    std::string target = parts.directory + parts.fileName + parts.query;
    std::string body;
    if (method_ == hmGet) {
      request.verb = TWebVerb::kGet;
      // Fields go into the query, joined by '?' or, when the target already has a query, by '&'.
      // Names and values are both URL-encoded.
      bool first = parts.query.empty();
      for (const std::string& line : fields_) {
        const auto [name, value] = splitLine(line);
        target += first ? "?" : "&";
        target += UrlEncode(name) + "=" + UrlEncode(value);
        first = false;
      }
    } else if (method_ == hmPostForm) {
      request.verb = TWebVerb::kPost;
      request.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
      for (const std::string& line : fields_) {
        const auto [name, value] = splitLine(line);
        if (!body.empty())
          body += '&';
        // Fields are joined with '&', and only the value is URL-encoded.
        body.append(name).append("=").append(UrlEncode(value));
      }
    } else {
      request.verb = TWebVerb::kPost;
      TMultipartBody multipart;
      request.headers.push_back(multipart.contentTypeHeader());
      for (const std::string& line : fields_) {
        const auto [name, value] = splitLine(line);
        multipart.addField(name, value);
      }
      for (const std::string& line : files_) {
        const auto [name, path] = splitLine(line);
        const std::optional<std::string> bytes = readWholeFile(std::string(path));
        if (bytes) {
          multipart.addFile(name, fileNamePart(path), *bytes);
        } else {
          // A file that cannot be read is handed to addMissingFile under its field name instead of
          // being skipped.
          multipart.addMissingFile(name);
        }
      }
      body = multipart.finish();
    }
    request.path = target;
    if (!user_.empty() || !password_.empty()) {
      request.headers.push_back(basicAuthorizationHeader(user_, password_));
    }
    request.body = body;
    request.pieceSize = kPieceSize;
    if (progress) {
      // These lambdas capture body and this by reference and run only inside the perform call
      // below, while body is alive. Bytes written become a percent capped at 100.
      request.onPiece = [&](std::size_t written) {
        DoProgress(peSending, std::min(100, roundedPercent(written, body.size())));
      };
      // The answer's share of the progress: from 95 to 100.
      request.onReceived = [&](std::size_t received, std::size_t contentLength) {
        // A missing length counts as one byte, so any received data reaches the cap of 100. For
        // example, 500 of 1000 gives 97.5, rounded to 98.
        const std::size_t whole = contentLength == 0 ? 1 : contentLength;
        const double share = static_cast<double>(received) / static_cast<double>(whole) * 5 + 95;
        DoProgress(peSending, static_cast<int>(std::min(100L, std::lround(share))));
      };
    }

    TWebAnswer answer;
    const int result = transfer_->perform(request, answer);
    // A transfer failure ends Execute at once, and the kept copy still holds the previous answer.
    if (result != 0) {
      response.ErrorCode = result;
      response.ErrorText = WebErrorText(result);
      return false;
    }
    if (progress)
      DoProgress(peSending, 100);
    response.StatusCode = answer.status;
    response.StatusText = answer.statusText;
    response.RawHeaders = answer.rawHeaders;
    response.Body = std::move(answer.body);

    std::string next;
    // A 200 page with a Refresh header is treated as a 302 to the refresh target.
    if (response.StatusCode == kStatusOk && !answer.header("Refresh").empty()) {
      next = refreshTarget(answer.header("Refresh"));
      response.StatusCode = kStatusFound;
    } else if (response.StatusCode == 301 || response.StatusCode == kStatusFound ||
               response.StatusCode == 303) {
      next = answer.header("Location");
    }
    if (response.StatusCode == 301 || response.StatusCode == kStatusFound ||
        response.StatusCode == 303) {
      // The next request is a GET of the new location with no fields or files. A location without
      // a directory keeps the current one, so "view.php?id=3" stays in the same folder.
      path_ = next;
      TPathParts moved = SplitPath(next);
      if (!moved.directory.empty())
        parts.directory = moved.directory;
      parts.fileName = moved.fileName;
      parts.query = moved.query;
      response.PageName = parts.fileName;
      method_ = hmGet;
      fields_.clear();
      files_.clear();
    }
    // Only a 302, including a refresh rewritten to one, goes round the loop for another request.
    if (response.StatusCode != kStatusFound) {
      if (progress)
        DoProgress(peSent, 0);
      // Control characters become spaces, so the form reader sees the page as one line.
      for (char& c : response.Body) {
        if (static_cast<unsigned char>(c) < 32)
          c = ' ';
      }
      // The kept copy is updated only on this successful path.
      response_.Assign(&response);
      return true;
    }
  }
}

bool THTTPConnectionBase::PageMatches(std::optional<std::string_view> pageName,
                                      std::optional<std::string_view> required,
                                      std::optional<std::string_view> forbidden) const {
  // Each test runs only when its argument is given. The page name is the file part of the last
  // requested path.
  if (pageName && !equalsIgnoringCase(response_.PageName, *pageName))
    return false;
  if (required && !containsIgnoringCase(response_.Body, *required))
    return false;
  if (forbidden && containsIgnoringCase(response_.Body, *forbidden))
    return false;
  return true;
}

}  // namespace zentralog
