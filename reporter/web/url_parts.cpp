/*
 * Builds and takes apart web addresses, and percent-encodes form text. SplitUrl makes the text end
 * in '/' and peels off a trailing port. It then strips scheme, credentials and host off the front
 * in that order with splitOff, and what remains is the path.
 */
#include "reporter/web/url_parts.h"
#include "reporter/web/web_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zentralog {

namespace {

bool isAddressChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Takes the piece before `separator` off the front of `rest` when the separator occurs and
// the piece is made of address characters only.
std::string splitOff(std::string& rest, std::string_view separator) {
  const std::size_t at = rest.find(separator);
  if (at == std::string::npos)
    return {};
  // A separator found after non-address characters means the piece is not this part: "a/b:c"
  // yields no user because '/' comes before ':'.
  if (!std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(at), isAddressChar)) {
    return {};
  }
  std::string piece = rest.substr(0, at);
  rest.erase(0, at + separator.size());
  return piece;
}

}  // namespace

std::string BuildUrl(std::string_view address, std::string_view user, std::string_view password,
                     std::uint16_t port) {
  std::string text(address);
  if (port != 0)
    text += ":" + std::to_string(port);
  if (!user.empty() || !password.empty()) {
    const std::string credentials = std::string(user) + ":" + std::string(password) + "@";
    const std::size_t scheme = text.find("://");
    text.insert(scheme == std::string::npos ? 0 : scheme + 3, credentials);
  }
  return text;
}

TUrlParts SplitUrl(std::string_view text) {
  TUrlParts parts;
  std::string rest(trimmed(text));
  if (rest.empty() || rest.back() != '/')
    rest += '/';

  std::size_t digits = rest.size() - 1;
  while (digits > 0 && isDigit(rest[digits - 1]))
    --digits;
  // This needs at least one digit with a ':' before them. "example.org:8080/" gives port 8080, and
  // the erase drops ":8080" but keeps the final '/'.
  if (digits < rest.size() - 1 && digits > 0 && rest[digits - 1] == ':') {
    unsigned value = 0;
    std::from_chars(rest.data() + digits, rest.data() + rest.size() - 1, value);
    parts.port = static_cast<std::uint16_t>(value);
    rest.erase(digits - 1, rest.size() - digits);
  }

  parts.scheme = splitOff(rest, "://");
  parts.user = splitOff(rest, ":");
  parts.password = splitOff(rest, "@");
  parts.host = splitOff(rest, "/");
  if (!rest.empty())
    rest.pop_back();
  parts.path = rest;
  parts.ok = !parts.host.empty();
  return parts;
}

TPathParts SplitPath(std::string_view path) {
  TPathParts parts;
  const std::size_t query = path.find('?');
  if (query != std::string_view::npos)
    parts.query = path.substr(query);
  // A "/" inside the query (a return address, say) does not end the directory.
  const std::string_view beforeQuery = path.substr(0, query);
  const std::size_t slash = beforeQuery.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  parts.directory = beforeQuery.substr(0, nameStart);
  parts.fileName = beforeQuery.substr(nameStart);
  return parts;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The 0x80 test keeps bytes above ASCII away from locale-dependent isalnum, so each UTF-8 byte
    // is encoded; "-" also becomes "%2D".
    if (byte < 0x80 && std::isalnum(byte) != 0) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace zentralog
