/*
 * Tests the address helpers. SplitUrl takes an address apart, BuildUrl puts one together with the
 * port placed after the path, SplitPath cuts a path into directory, file name and query, and
 * UrlEncode escapes bytes. The cases show that credentials and host are split off only when made
 * of plain address characters. The ok flag is true exactly when a host was found.
 */
#include "reporter/web/url_parts.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

struct SplitCase {
  const char* text;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  std::uint16_t port;
  const char* path;
};

TEST(SplitUrl, TakesEachPieceOnlyWhenItIsMadeOfAddressCharacters) {
  // The port is read from the end of the path, not after the host. A trailing '/' is dropped from
  // the path and surrounding blanks are trimmed.
  const SplitCase cases[] = {
      {"http://example.org/tracker", "http", "", "", "example.org", 0, "tracker"},
      {"  https://u:p@h-1.example/a/b:8443/  ", "https", "u", "p", "h-1.example", 8443, "a/b"},
      {"http://example.org/tracker:8080", "http", "", "", "example.org", 8080, "tracker"},
      {"ftp://example.org", "ftp", "", "", "example.org", 0, ""},
      {"example.org/x", "", "", "", "example.org", 0, "x"},
      // A password with "@" and a user name with "_" are not split: no host.
      {"http://u:p@ss@example.org/x", "http", "u", "p", "", 0, "ss@example.org/x"},
      {"http://my_user:pw@example.org/x", "http", "", "", "", 0, "my_user:pw@example.org/x"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TUrlParts parts = SplitUrl(c.text);
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.user, c.user);
    EXPECT_EQ(parts.password, c.password);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    // ok must follow whether a host was found, so the two cases with no host also check the
    // failure flag.
    EXPECT_EQ(parts.ok, *c.host != '\0');
  }
}

TEST(BuildUrl, AppendsThePortAfterThePathAndPutsTheCredentialsAfterTheScheme) {
  // The port goes at the end of the path, which is where SplitUrl looks for it.
  EXPECT_EQ(BuildUrl("http://h/tracker", "", "", 8080), "http://h/tracker:8080");
  EXPECT_EQ(BuildUrl("http://h/t", "u", "p", 0), "http://u:p@h/t");
  // With no scheme and an empty user, the credentials still open the text as ":pw@".
  EXPECT_EQ(BuildUrl("proxy.local", "", "pw", 3128), ":pw@proxy.local:3128");
  EXPECT_EQ(BuildUrl("", "", "", 0), "");
  // What BuildUrl makes, SplitUrl takes apart again.
  const TUrlParts parts = SplitUrl(BuildUrl("https://h.example/bugs", "me", "secret", 8443));
  EXPECT_EQ(parts.user, "me");
  EXPECT_EQ(parts.password, "secret");
  EXPECT_EQ(parts.host, "h.example");
  EXPECT_EQ(parts.port, 8443);
  EXPECT_EQ(parts.path, "bugs");
}

TEST(SplitPath, SeparatesDirectoryFileNameAndQuery) {
  struct Case {
    const char* path;
    const char* directory;
    const char* fileName;
    const char* query;
  };
  // The query starts at the first '?', so a '/' inside it does not move the directory split. A
  // path ending in '/' has no file name.
  const Case cases[] = {
      {"tracker/view.php?id=3", "tracker/", "view.php", "?id=3"},
      {"/login.php", "/", "login.php", ""},
      {"page", "", "page", ""},
      {"a/b/", "a/b/", "", ""},
      {"a/x.cgi?next=b/c", "a/", "x.cgi", "?next=b/c"},
      {"?x=/y", "", "", "?x=/y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TPathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.fileName, c.fileName);
    EXPECT_EQ(parts.query, c.query);
  }
}

TEST(UrlEncode, KeepsLettersAndDigitsOnly) {
  EXPECT_EQ(UrlEncode("Abc09"), "Abc09");
  // Even '-', '_', '.' and '~' are escaped. Each escaped byte becomes '%' followed by two
  // upper-case hex digits.
  EXPECT_EQ(UrlEncode("a b-c_d.e~"), "a%20b%2Dc%5Fd%2Ee%7E");
  EXPECT_EQ(UrlEncode("\xE7\xE3o&="), "%E7%E3o%26%3D");
  // The view's explicit length of 1 makes the zero byte part of the input, so it is encoded rather
  // than ending the text.
  EXPECT_EQ(UrlEncode(std::string_view("\0", 1)), "%00");
}

}  // namespace
}  // namespace zentralog
