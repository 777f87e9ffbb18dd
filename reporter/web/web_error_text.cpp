#include "reporter/web/web_error_text.h"

#include <array>
#include <charconv>
#include <utility>

#include "reporter/web/web_library.h"

namespace zentralog {

namespace {

// The code in the first five characters, the message from the seventh on.
constexpr std::array<std::string_view, 46> kErrorTexts = {
    "12002 The request has timed out.",
    "12003 An extended error was returned from the server.",
    "12004 An internal error has occurred.",
    "12005 The URL is invalid.",
    "12006 The URL scheme could not be recognized, or is not supported.",
    "12007 The server name could not be resolved.",
    "12013 User name incorrect.",
    "12014 Password incorrect.",
    "12015 Log on request failed.",
    "12016 The requested operation is invalid.",
    "12020 The request cannot be made via a proxy.",
    "12028 The requested item could not be located.",
    "12029 The attempt to connect to the server failed.",
    "12030 The connection with the server has been terminated.",
    "12031 The connection with the server has been reset.",
    "12033 The request to the proxy was invalid.",
    "12037 SSL certificate date is bad.",
    "12038 SSL certificate host name field is incorrect.",
    "12039 The application is moving from a non-SSL to an SSL connection because of a redirect.",
    "12040 The application is moving from an SSL to an non-SSL connection because of a redirect.",
    "12041 The content is not entirely secure.",
    "12042 The application is posting and attempting to change multiple lines of text on a "
    "server that is not secure.",
    "12043 The application is posting data to a server that is not secure.",
    "12044 The server is requesting client authentication.",
    "12045 The function is unfamiliar with the Certificate Authority that generated the "
    "server's certificate.",
    "12052 The data being submitted to an SSL connection is being redirected to a non-SSL "
    "connection.",
    "12055 The SSL certificate contains errors.",
    "12111 FTP session aborted.",
    "12112 Passive mode is not available on the server.",
    "12133 The end of the data has been reached.",
    "12150 The requested header could not be located.",
    "12151 The server did not return any headers.",
    "12152 The server response could not be parsed.",
    "12153 The supplied header is invalid.",
    "12160 The HTTP request was not redirected.",
    "12161 The HTTP cookie requires confirmation.",
    "12162 The HTTP cookie was declined by the server.",
    "12163 The Internet connection has been lost.",
    "12164 The Web site or server indicated is unreachable.",
    "12165 The designated proxy server cannot be reached.",
    "12166 There was an error in the automatic proxy configuration script.",
    "12167 The automatic proxy configuration script could not be downloaded.",
    "12168 The redirection requires user confirmation.",
    "12169 SSL certificate is invalid.",
    "12170 SSL certificate was revoked.",
    "12171 The function failed due to a security check.",
};

// libcurl result codes and the web error codes that say the same.
constexpr std::array<std::pair<int, int>, 28> kCurlCodes = {{
    {1, 12006},   // unsupported protocol
    {3, 12005},   // malformed address
    {5, 12165},   // proxy name not resolved
    {6, 12007},   // host name not resolved
    {7, 12029},   // could not connect
    {8, 12152},   // unreadable server reply
    {9, 12003},   // remote access denied
    {13, 12112},  // no passive mode
    {16, 12152},  // HTTP/2 framing
    {18, 12030},  // partial transfer
    {25, 12003},  // upload refused by the server
    {27, 12004},  // out of memory
    {28, 12002},  // timed out
    {35, 12055},  // TLS handshake failed
    {42, 12111},  // aborted
    {47, 12160},  // too many redirects
    {51, 12038},  // peer name mismatch (older libraries)
    {52, 12151},  // nothing received
    {55, 12030},  // send failed
    {56, 12031},  // receive failed
    {58, 12055},  // local certificate problem
    {60, 12045},  // peer certificate not verified
    {67, 12015},  // login denied
    {77, 12045},  // certificate authority file unusable
    {78, 12028},  // remote file not found
    {83, 12045},  // issuer check failed
    {91, 12170},  // certificate status invalid
    {97, 12033},  // proxy handshake failed
}};

}  // namespace

int webErrorCode(int curlCode) {
  for (const auto& [curl, web] : kCurlCodes) {
    if (curl == curlCode)
      return web;
  }
  return curlCode;
}

std::string WebErrorText(int code, std::string_view serverResponse) {
  if (!serverResponse.empty())
    return std::string(serverResponse);
  for (const std::string_view entry : kErrorTexts) {
    int entryCode = 0;
    std::from_chars(entry.data(), entry.data() + 5, entryCode);
    if (entryCode == code)
      return std::string(entry.substr(6));
  }
  if (code > 0 && code < 12000) {
    if (const TWebLibrary* library = BindWinINet())
      return library->easyStrerror(code);
  }
  return {};
}

}  // namespace zentralog
