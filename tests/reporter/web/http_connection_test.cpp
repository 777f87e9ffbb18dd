/*
 * Drives THTTPConnectionBase against a local receiver process and compares what it records with
 * what the connection should have sent. The fixture starts a fresh receiver in a temporary folder
 * for each test. connect() builds an address with embedded credentials and the receiver's port,
 * and receivedRequests reads the records back as text, giving method, path, headers and body.
 * Parsing of the address itself is checked without any peer. Redirects, error codes and the
 * counted-field rule depend on how the receiver answers the status, refresh, loop and echo paths.
 */
#include "reporter/web/http_connection_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reporter/web/url_parts.h"
#include "tests/reporter/web/web_peers.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class HttpConnection : public ::testing::Test {
 protected:
  // BuildUrl puts the port after the path. The empty second argument to OpenConnection is the
  // proxy.
  std::unique_ptr<THTTPConnectionBase> connect(std::string_view base) {
    return OpenConnection<THTTPConnectionBase>(
        BuildUrl("http://ana:pw@127.0.0.1/" + std::string(base), "", "", receiver_->port()), "");
  }

  // Members are built in declaration order, so the record folder exists before the receiver is
  // started and pointed at it.
  zltest::ScopedTempFolder records_{"http_connection"};
  std::unique_ptr<zltest::PeerProcess> receiver_ = zltest::startReceiver(records_.path());
  // One response object is reused by every Execute call within a test.
  THTTPResponse response_;
};

TEST(HttpConnectionAddress, TakesHostPortAndBasePathFromTheAddress) {
  const THTTPConnectionBase connection(BuildUrl("http://bugs.example/tracker", "", "", 8080), "");
  EXPECT_EQ(connection.Host(), "bugs.example");
  EXPECT_EQ(connection.Port(), 8080);
  // The base path gets a trailing '/' but no leading one. With no path at all it is just "/".
  EXPECT_EQ(connection.BasePath(), "tracker/");
  const THTTPConnectionBase secure("HTTPS://bugs.example/a/index.php?x=1", "");
  EXPECT_TRUE(secure.Secure());
  EXPECT_EQ(secure.Port(), 443);
  // Everything before the query counts as the base path, even a script name. The upper-case HTTPS
  // scheme still selects the secure port 443.
  EXPECT_EQ(secure.BasePath(), "a/index.php/");
  EXPECT_EQ(THTTPConnectionBase("http://bugs.example", "").BasePath(), "/");
}

TEST_F(HttpConnection, SendsGetFieldsInTheQueryAndFormFieldsInTheBody) {
  const auto connection = connect("tracker");
  connection->SetRequest("list.cgi?a=1", hmGet);
  connection->AddField("order", "relevance desc");
  connection->AddField("x y", "\xE7");
  ASSERT_TRUE(connection->Execute(response_, false));
  EXPECT_EQ(response_.StatusCode, 200);
  EXPECT_EQ(response_.PageName, "list.cgi");
  EXPECT_EQ(response_.Body, "ok");

  connection->SetRequest("post.cgi", hmPostForm);
  connection->AddField("short desc", "a&b = c");
  connection->AddField("empty", "");
  ASSERT_TRUE(connection->Execute(response_, false));

  const std::vector<std::string> requests = zltest::receivedRequests(records_.path());
  ASSERT_EQ(requests.size(), 2U);
  // GET fields are added to the query SetRequest already holds, joined by '&'. Names and values
  // are URL-encoded, with a space becoming %20.
  EXPECT_THAT(
      requests[0],
      HasSubstr("method=GET\npath=/tracker/list.cgi?a=1&order=relevance%20desc&x%20y=%E7\n"));
  // The user and password embedded in the address must show up as a Basic Authorization header.
  EXPECT_THAT(requests[0], HasSubstr("header:Authorization=Basic YW5hOnB3\n"));
  EXPECT_THAT(requests[1], HasSubstr("method=POST\npath=/tracker/post.cgi\n"));
  EXPECT_THAT(requests[1], HasSubstr("header:Content-Type=application/x-www-form-urlencoded\n"));
  // Form fields go into the body with values encoded but names kept as given. An empty value still
  // yields "name=".
  EXPECT_THAT(requests[1], HasSubstr("body=short desc=a%26b%20%3D%20c&empty=\n"));
}

TEST_F(HttpConnection, Follows302AndRefreshWithAPlainGetAndStopsAt301And303) {
  const auto connection = connect("tracker");
  // The 302 target is encoded inside the query, so the redirect goes to done.php?ok=1, relative to
  // the status/ directory.
  connection->SetRequest("status/302?to=done.php%3Fok%3D1", hmPostMultipart);
  connection->AddField("kept", "no");
  connection->AddFile("data", (records_ / "absent.zip").string());
  ASSERT_TRUE(connection->Execute(response_, false));
  EXPECT_EQ(response_.StatusCode, 200);
  EXPECT_EQ(response_.PageName, "done.php");
  // Following the 302 dropped the fields, so the redirected GET carries neither the form field nor
  // the file part.
  EXPECT_TRUE(connection->Fields().empty());

  connection->SetRequest("refresh?to=/tracker/next.php", hmGet);
  ASSERT_TRUE(connection->Execute(response_, false));
  EXPECT_EQ(response_.PageName, "next.php");

  for (const char* status : {"301", "303"}) {
    connection->SetRequest(std::string("status/") + status + "?to=/other/moved.php", hmGet);
    ASSERT_TRUE(connection->Execute(response_, false));
    EXPECT_EQ(response_.StatusCode, std::stoi(status));
    EXPECT_EQ(response_.PageName, "moved.php");
    // A 301 or 303 is not followed, yet the connection's path moves to the target and PageName
    // reports its file name.
    EXPECT_EQ(connection->Path(), "/other/moved.php");
  }

  const std::vector<std::string> requests = zltest::receivedRequests(records_.path());
  // The six records are: the multipart POST, its redirected GET, the refresh GET, its follow-up,
  // and one request each for 301 and 303.
  ASSERT_EQ(requests.size(), 6U);
  // The multipart request carried an empty part for the missing file.
  EXPECT_THAT(requests[0], HasSubstr("field:kept=no\nfile:data= size=0 zip=?\n"));
  EXPECT_THAT(requests[1], HasSubstr("method=GET\npath=/tracker/status/done.php?ok=1\n"));
  EXPECT_THAT(requests[1], Not(HasSubstr("kept")));
  EXPECT_THAT(requests[3], HasSubstr("method=GET\npath=/tracker/next.php\n"));
}

TEST_F(HttpConnection, ARedirectLoopOrAFailedConnectionEndsWithAnError) {
  const auto connection = connect("");
  connection->SetRequest("loop", hmGet);
  EXPECT_FALSE(connection->Execute(response_, false));
  // The loop path keeps redirecting until Execute gives up with this code and text.
  EXPECT_EQ(response_.ErrorCode, 12160);
  EXPECT_EQ(response_.ErrorText, "The HTTP request was not redirected.");

  // freeLoopbackPort gives a port the test expects to be closed, so the connection attempt fails
  // with 12029.
  const auto refused = OpenConnection<THTTPConnectionBase>(
      BuildUrl("http://127.0.0.1/", "", "", zltest::freeLoopbackPort()), "");
  refused->SetRequest("index.php", hmGet);
  EXPECT_FALSE(refused->Execute(response_, false));
  EXPECT_EQ(response_.ErrorCode, 12029);
}

TEST_F(HttpConnection, AddCountedFieldRaisesTheCountUpToTheLimit) {
  const auto connection = connect("");
  struct Case {
    const char* value;
    bool added;
    const char* field;
  };
  // The echo request returns the given page, and AddCountedField then reads input s from it. It
  // raises the number after " - " by one, for example 41 becomes 42 and 9998 becomes 9999. A count
  // of 9999 or more adds nothing. A value without a numeric count is copied unchanged.
  const Case cases[] = {
      {"[v1.0 - 41]: E (1)", true, "s=[v1.0 - 42]: E (1)"},
      {"[v1.0 - 9998]: E", true, "s=[v1.0 - 9999]: E"},
      {"[v1.0 - 9999]: E", false, nullptr},
      {"[v1.0 - 12000]: E", false, nullptr},
      {"v2 - 7", true, "s=v2 - 8"},
      {"[v1.0 - x]: E", true, "s=[v1.0 - x]: E"},
      {"no count", true, "s=no count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    connection->SetRequest("echo", hmGet);
    connection->AddField("page", std::string("<input name=\"s\" value=\"") + c.value + "\">");
    ASSERT_TRUE(connection->Execute(response_, false));
    connection->SetRequest("next", hmPostForm);
    EXPECT_EQ(connection->AddCountedField("s"), c.added);
    if (c.field != nullptr) {
      EXPECT_THAT(connection->Fields(), ::testing::ElementsAre(c.field));
    } else {
      EXPECT_TRUE(connection->Fields().empty());
    }
  }
}

}  // namespace
}  // namespace zentralog
