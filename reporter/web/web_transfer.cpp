/*
 * Wraps one libcurl easy handle, reached through a TWebLibrary function table, to run GET, POST or
 * FTP-store requests. perform resets the handle, builds the address and sets the options. It then
 * points libcurl's callbacks at context structs on its own stack: readBody feeds the body in
 * pieces, collectHeader rebuilds the status and headers or the last FTP server line, and
 * collectBody gathers the answer body. TWebAnswer::header later reads single values from the
 * collected headers. The test seams for the CA file and the time-outs live in one process-wide
 * structure, read under its mutex by every perform.
 */
#include "reporter/web/web_transfer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>

#include "reporter/support/ascii_case.h"
#include "reporter/web/web_error_text.h"

namespace zentralog {

namespace {

// libcurl's option and information numbers.
enum TCurlOption : int {
  kOptWriteData = 10001,
  kOptUrl = 10002,
  kOptProxy = 10004,
  kOptReadData = 10009,
  kOptWriteFunction = 20011,
  kOptReadFunction = 20012,
  kOptUserAgent = 10018,
  kOptLowSpeedLimit = 19,
  kOptLowSpeedTime = 20,
  kOptHttpHeader = 10023,
  kOptHeaderData = 10029,
  kOptCookieFile = 10031,
  kOptUpload = 46,
  kOptPost = 47,
  kOptProxyPort = 59,
  kOptProxyTunnel = 61,
  kOptCaInfo = 10065,
  kOptConnectTimeout = 78,
  kOptHeaderFunction = 20079,
  kOptHttpGet = 80,
  kOptNoSignal = 99,
  kOptUserName = 10173,
  kOptPassword = 10174,
  kOptProxyUserName = 10175,
  kOptProxyPassword = 10176,
  kOptInFileSizeLarge = 30115,
  kOptPostFieldSizeLarge = 30120,
};
constexpr int kCurlErrorFailedInit = 2;
constexpr const char* kAgent = "ZentraLog";

// Settings shared by every transfer in the process, all guarded by the mutex. Defaults are 60
// seconds to connect and 30 seconds of stall.
struct TSeams {
  std::mutex mutex;
  std::string certificateAuthority;
  long connectSeconds = 60;
  long stallSeconds = 30;
};

// A function-local static: created on first use, with initialization that C++ makes thread-safe.
TSeams& seams() {
  static TSeams instance;
  return instance;
}

// A read cursor over request.body; written counts the bytes already handed to libcurl.
struct TBodyReader {
  const TWebRequest& request;
  std::size_t written = 0;
};

// libcurl read callback: fills up to size*count bytes in pieces capped by pieceSize and calls
// onPiece after each. With a 2500-byte body, pieceSize 1024 and room for 16384, one call copies
// 1024, 1024 and 452 bytes and reports 1024, 2048 and 2500. The next call returns 0, which ends
// the upload.
std::size_t readBody(char* buffer, std::size_t size, std::size_t count, void* context) {
  auto& reader = *static_cast<TBodyReader*>(context);
  const std::size_t room = size * count;
  std::size_t filled = 0;
  while (filled < room && reader.written < reader.request.body.size()) {
    const std::size_t piece = std::min(
        {reader.request.pieceSize, room - filled, reader.request.body.size() - reader.written});
    std::memcpy(buffer + filled, reader.request.body.data() + reader.written, piece);
    filled += piece;
    reader.written += piece;
    if (reader.request.onPiece)
      reader.request.onPiece(reader.written);
  }
  return filled;
}

struct TBodyCollector {
  const TWebRequest& request;
  TWebAnswer& answer;
};

// libcurl write callback: appends the block and returns its full size, since a smaller return
// makes libcurl abort. Content-Length is reparsed for each block; a missing or unparsable value
// leaves contentLength at 0.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto& [request, answer] = *static_cast<TBodyCollector*>(context);
  answer.body.append(data, size * count);
  if (request.onReceived) {
    std::size_t contentLength = 0;
    const std::string declared = answer.header("Content-Length");
    std::from_chars(declared.data(), declared.data() + declared.size(), contentLength);
    request.onReceived(answer.body.size(), contentLength);
  }
  return size * count;
}

// Header lines arrive with their line ends; this strips any trailing CR and LF characters.
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  return line;
}

// "HTTP/1.1 404 Not Found": the status (the largest integer when it is not a number) and
// its text.
void readStatusLine(std::string_view line, TWebAnswer& answer) {
  // For "HTTP/1.1 404 Not Found" the code is 404 and the text "Not Found". For "HTTP/1.1 abc", or
  // a line with no blank, status becomes INT_MAX and the text is empty.
  const std::size_t codeStart = line.find(' ');
  std::string_view rest = codeStart == std::string_view::npos ? "" : line.substr(codeStart + 1);
  const std::size_t codeEnd = rest.find(' ');
  const std::string_view code = rest.substr(0, codeEnd);
  int status = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), status);
  answer.status =
      error == std::errc{} && end == code.data() + code.size() && !code.empty() ? status : INT_MAX;
  answer.statusText = codeEnd == std::string_view::npos ? "" : rest.substr(codeEnd + 1);
}

struct THeaderContext {
  TWebAnswer& answer;
  bool ftp;
};

// An FTP transfer keeps only the latest non-empty server line. For HTTP, each status line clears
// the collected headers, so after interim answers or redirects only the final answer's lines
// remain, each ended by CR LF. Blank lines are dropped.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto& [answer, ftp] = *static_cast<THeaderContext*>(context);
  const std::string_view line = withoutLineEnd({data, size * count});
  if (ftp) {
    if (!line.empty())
      answer.serverLine = line;
  } else if (line.starts_with("HTTP/")) {
    answer.rawHeaders.clear();
    readStatusLine(line, answer);
    answer.rawHeaders.append(line).append("\r\n");
  } else if (!line.empty()) {
    answer.rawHeaders.append(line).append("\r\n");
  }
  return size * count;
}

// The request path without a leading "/" or, for a whole address, without its scheme and
// server: requests stay on the connected server.
std::string_view serverPath(std::string_view path) {
  if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
    const std::size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? "" : path.substr(slash);
  }
  while (path.starts_with('/'))
    path.remove_prefix(1);
  return path;
}

// Names without a dot are local and bypass an explicit proxy.
bool isLocalName(std::string_view host) {
  return host.find('.') == std::string_view::npos;
}

// Owns the libcurl header list of one request and frees it when the scope ends; copying is deleted
// so the list is freed only once.
class TScopedHeaders final {
 public:
  TScopedHeaders(const TWebLibrary& library, const std::vector<std::string>& lines)
      : library_(library) {
    for (const std::string& line : lines)
      list_ = library_.slistAppend(list_, line.c_str());
    // Bodies are sent at once, without waiting for a "continue" answer.
    list_ = library_.slistAppend(list_, "Expect:");
  }
  ~TScopedHeaders() { library_.slistFreeAll(list_); }
  TScopedHeaders(const TScopedHeaders&) = delete;
  TScopedHeaders& operator=(const TScopedHeaders&) = delete;
  TCurlSlist* get() const { return list_; }

 private:
  const TWebLibrary& library_;
  TCurlSlist* list_ = nullptr;
};

}  // namespace

// Walks the CR LF separated lines and returns the first one whose name matches without regard to
// case and is followed directly by a colon. Spaces around the value are trimmed: "Content-Length:
// 12 " gives "12", while "Content-Length : 12" does not match.
std::string TWebAnswer::header(std::string_view name) const {
  std::string_view rest = rawHeaders;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        startsWithIgnoringCase(line, name)) {
      std::string_view value = line.substr(name.size() + 1);
      while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
      while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
      return std::string(value);
    }
  }
  return {};
}

// The handle is made once here and reused by every perform; a null handle makes perform fail with
// the init error code.
TWebTransfer::TWebTransfer(const TWebLibrary& library, TWebProxy proxy, bool keepCookies)
    : library_(library),
      proxy_(std::move(proxy)),
      keepCookies_(keepCookies),
      handle_(library.easyInit()) {}

TWebTransfer::~TWebTransfer() {
  if (handle_ != nullptr)
    library_.easyCleanup(handle_);
}

int TWebTransfer::perform(const TWebRequest& request, TWebAnswer& answer) {
  // The answer is reset first, so nothing from an earlier request survives, even on failure.
  answer = {};
  if (handle_ == nullptr)
    return webErrorCode(kCurlErrorFailedInit);
  const TWebLibrary& curl = library_;
  // easyReset clears the previous request's options, while the handle keeps its live connections
  // and cookies.
  curl.easyReset(handle_);

  const std::string url = request.scheme + "://" + request.host + ":" +
                          std::to_string(request.port) + "/" +
                          std::string(serverPath(request.path));
  const bool ftp = request.verb == TWebVerb::kFtpStore;
  TBodyReader reader{request};
  THeaderContext headerContext{answer, ftp};
  TBodyCollector bodyCollector{request, answer};
  // The header list and the three callback contexts must outlive easyPerform below; they stay on
  // this frame until perform returns.
  const TScopedHeaders headers(curl, request.headers);
  {
    TSeams& settings = seams();
    // The seams are locked only while they are copied into the handle, so a change affects only
    // later requests.
    const std::lock_guard lock(settings.mutex);
    if (!settings.certificateAuthority.empty()) {
      curl.easySetopt(handle_, kOptCaInfo, settings.certificateAuthority.c_str());
    }
    curl.easySetopt(handle_, kOptConnectTimeout, settings.connectSeconds);
    // libcurl aborts a transfer that runs below 1 byte per second for stallSeconds.
    curl.easySetopt(handle_, kOptLowSpeedLimit, 1L);
    curl.easySetopt(handle_, kOptLowSpeedTime, settings.stallSeconds);
  }
  // Stops libcurl from using signals for its time-outs, which is required when transfers run on
  // threads.
  curl.easySetopt(handle_, kOptNoSignal, 1L);
  curl.easySetopt(handle_, kOptUrl, url.c_str());
  curl.easySetopt(handle_, kOptUserAgent, kAgent);
  // An empty cookie file name turns on libcurl's cookie engine without reading a file, so cookies
  // carry over between this handle's requests.
  if (keepCookies_)
    curl.easySetopt(handle_, kOptCookieFile, "");
  if (!proxy_.server.empty()) {
    // For a dotless host, an empty proxy string makes libcurl connect directly. With no explicit
    // proxy configured, nothing is set and libcurl's defaults apply.
    if (isLocalName(request.host)) {
      curl.easySetopt(handle_, kOptProxy, "");
    } else {
      curl.easySetopt(handle_, kOptProxy, proxy_.server.c_str());
      curl.easySetopt(handle_, kOptProxyPort, static_cast<long>(proxy_.port));
      // FTP through the proxy is tunnelled instead of being sent as proxy HTTP requests.
      if (ftp)
        curl.easySetopt(handle_, kOptProxyTunnel, 1L);
      // Proxy credentials are set only when at least one of them is non-empty.
      if (!proxy_.user.empty() || !proxy_.password.empty()) {
        curl.easySetopt(handle_, kOptProxyUserName, proxy_.user.c_str());
        curl.easySetopt(handle_, kOptProxyPassword, proxy_.password.c_str());
      }
    }
  }
  curl.easySetopt(handle_, kOptHeaderFunction, &collectHeader);
  curl.easySetopt(handle_, kOptHeaderData, &headerContext);
  curl.easySetopt(handle_, kOptWriteFunction, &collectBody);
  curl.easySetopt(handle_, kOptWriteData, &bodyCollector);
  curl.easySetopt(handle_, kOptReadFunction, &readBody);
  curl.easySetopt(handle_, kOptReadData, &reader);
  const auto bodySize = static_cast<long long>(request.body.size());
  // Only GET and POST attach the header list; an FTP store sends none. POST and FTP state the body
  // size up front as a 64-bit value.
  switch (request.verb) {
    case TWebVerb::kGet:
      curl.easySetopt(handle_, kOptHttpGet, 1L);
      curl.easySetopt(handle_, kOptHttpHeader, headers.get());
      break;
    case TWebVerb::kPost:
      curl.easySetopt(handle_, kOptPost, 1L);
      curl.easySetopt(handle_, kOptPostFieldSizeLarge, bodySize);
      curl.easySetopt(handle_, kOptHttpHeader, headers.get());
      break;
    case TWebVerb::kFtpStore:
      curl.easySetopt(handle_, kOptUpload, 1L);
      curl.easySetopt(handle_, kOptInFileSizeLarge, bodySize);
      // Without a user and password, libcurl logs in anonymously.
      if (!request.user.empty() || !request.password.empty()) {
        curl.easySetopt(handle_, kOptUserName, request.user.c_str());
        curl.easySetopt(handle_, kOptPassword, request.password.c_str());
      }
      break;
  }
  // The libcurl result goes through webErrorCode. A completed transfer says nothing about the HTTP
  // status, which is left in answer.status.
  return webErrorCode(curl.easyPerform(handle_));
}

// Affects every later perform in the process; an empty name sets no CA file, so libcurl's default
// store applies.
void setWebCertificateAuthorityForTesting(std::string pemFile) {
  TSeams& settings = seams();
  const std::lock_guard lock(settings.mutex);
  settings.certificateAuthority = std::move(pemFile);
}

// The values go unchanged to libcurl as the seconds allowed to connect and to stall.
void setWebTimeoutsForTesting(long connectSeconds, long stallSeconds) {
  TSeams& settings = seams();
  const std::lock_guard lock(settings.mutex);
  settings.connectSeconds = connectSeconds;
  settings.stallSeconds = stallSeconds;
}

}  // namespace zentralog
