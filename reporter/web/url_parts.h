// The address helpers shared by the uploads and the tracker connections: building and
// splitting a web address, splitting a request path, and percent-encoding.
#ifndef REPORTER_WEB_URL_PARTS_H_
#define REPORTER_WEB_URL_PARTS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zentralog {

// The address with ":port" appended when the port is not 0, and "user:password@" put after
// "://" (or in front when there is none) when either is non-empty.
std::string BuildUrl(std::string_view address, std::string_view user, std::string_view password,
                     std::uint16_t port);

struct TUrlParts {
  std::string scheme;
  std::string user;
  std::string password;
  std::string host;
  std::uint16_t port = 0;
  // Without a leading "/".
  std::string path;
  // A host was found.
  bool ok = false;
};

// Splits scheme, user, password and host each only when every character before its
// separator is a letter, a digit, "-" or "."; the port only when it stands just before the
// end of the text (a final "/" aside).
TUrlParts SplitUrl(std::string_view text);

struct TPathParts {
  // Up to and including the last "/" before the query.
  std::string directory;
  std::string fileName;
  // From the first "?" on, "?" included.
  std::string query;
};

TPathParts SplitPath(std::string_view path);

// Letters and digits stay; every other byte becomes "%XX".
std::string UrlEncode(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_WEB_URL_PARTS_H_
