/*
 * Calls UploadByHttp and UploadByFtp directly against peer processes on the loopback address. Each
 * test checks the returned code (0 on success, otherwise an HTTP status or a numeric error code),
 * the text written into errorText_, what the receiver or FTP server actually got, and the progress
 * callbacks collected in progress_. SetUp writes a two-entry zip archive and resets the
 * certificate authority and the timeouts, so test-only settings changed by one test do not carry
 * into the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reporter/web/ftp_upload.h"
#include "reporter/web/http_upload.h"
#include "tests/reporter/web/web_peers.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One progress callback as the upload reported it: the step, the total byte count and the bytes
// done so far.
struct ProgressCall {
  TUploadStep step;
  std::uint64_t total;
  std::uint64_t done;
};

class WebUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    zltest::writeZipArchive(archive_, {{"bug report.txt", "the report"}, {"shot.png", "png"}});
    // Clears any authority a previous test set, so HTTPS verifies against the system's store
    // unless a test sets its own.
    setWebCertificateAuthorityForTesting("");
    // The silent-server test lowers the second value to 2 so that it ends within seconds. Every
    // other test gets 60 and 30.
    setWebTimeoutsForTesting(60, 30);
  }

  // Uploads the fixture's archive as BugReport.zip with one form field and no user or password.
  // The return code is the result, and errorText_ receives the text that goes with it.
  int httpUpload(std::uint16_t port, const std::string& path, const TWebProxy& proxy = {},
                 bool secure = false) {
    return UploadByHttp("127.0.0.1", path, "", errorText_, recorder(), {"app=especificacoes"},
                        {"BugReport.zip"}, {archive_.string()}, secure, port, "", proxy);
  }

  // The lambda captures this, so it must not outlive the fixture; each upload call finishes before
  // the test ends.
  TUploadProgress recorder() {
    return [this](TUploadStep step, std::uint64_t total, std::uint64_t done) {
      progress_.push_back({step, total, done});
    };
  }

  zltest::ScopedTempFolder folder_{"web_upload"};
  std::filesystem::path archive_ = folder_ / "BugReport.zip";
  std::filesystem::path records_ = folder_.path();
  // Starts non-empty so that a test can see the upload overwrite it, down to an empty string on
  // success.
  std::string errorText_ = "stale";
  std::vector<ProgressCall> progress_;
};

// The first file does not exist: it is skipped, but the second keeps index 1 in its part name. The
// password holds a colon, and the Basic credentials are user, colon and password as given.
TEST_F(WebUpload, HttpPostsTheFieldsAndTheExistingFilesAsOneMultipartForm) {
  const auto receiver = zltest::startReceiver(records_);
  const std::string missing = (folder_ / "absent.txt").string();
  const int result =
      UploadByHttp("127.0.0.1", "upload/receive.php?x=1", "ana", errorText_, recorder(),
                   {"app=especificacoes", "note=a=b"}, {"absent.txt", "BugReport.zip"},
                   {missing, archive_.string()}, false, receiver->port(), "s3cret:x", {});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(errorText_, "");
  const std::vector<std::string> requests = zltest::receivedRequests(records_);
  ASSERT_EQ(requests.size(), 1U);
  const std::string& request = requests[0];
  EXPECT_THAT(request, HasSubstr("method=POST\npath=/upload/receive.php?x=1\n"));
  EXPECT_THAT(request, HasSubstr("header:User-Agent=ZentraLog\n"));
  // "ana:s3cret:x" in Base64.
  EXPECT_THAT(request, HasSubstr("header:Authorization=Basic YW5hOnMzY3JldDp4\n"));
  EXPECT_THAT(request, HasSubstr("field:app=especificacoes\nfield:note=a=b\n"));
  // The missing first file keeps its position in the part names.
  EXPECT_THAT(request, HasSubstr("file:zl_upload_file_1=BugReport.zip size=" +
                                 std::to_string(std::filesystem::file_size(archive_)) +
                                 " zip=bug report.txt,shot.png\n"));
  EXPECT_THAT(request, Not(HasSubstr("zl_upload_file_0")));
  EXPECT_THAT(request, HasSubstr("--\\r\\n'\n"));

  // The first step reports the total, which is larger than the archive because the form's fields
  // and boundaries are counted too. The last sending step reaches exactly that total.
  ASSERT_GE(progress_.size(), 3U);
  EXPECT_EQ(progress_[0].step, kUploadStarting);
  EXPECT_EQ(progress_[1].step, kUploadConnected);
  const std::uint64_t total = progress_[0].total;
  EXPECT_GT(total, std::filesystem::file_size(archive_));
  EXPECT_EQ(progress_.back().step, kUploadSending);
  EXPECT_EQ(progress_.back().done, total);
  // From the third record on, consecutive sending steps are compared, so each step may advance by
  // at most 1024 bytes.
  for (std::size_t i = 3; i < progress_.size(); ++i) {
    EXPECT_LE(progress_[i].done - progress_[i - 1].done, 1024U);
  }
}

// The receiver's certificate is signed by a freshly made authority. Until that authority is
// trusted, verification fails before any request reaches the receiver.
TEST_F(WebUpload, HttpsVerifiesTheServerAgainstTheTrustedAuthorities) {
  const zltest::TestCertificates certificates = zltest::makeTestCertificates(folder_.path());
  const auto receiver = zltest::startReceiver(records_, &certificates);

  // Not in the system's store: the certificate does not verify and nothing is sent.
  EXPECT_EQ(httpUpload(receiver->port(), "upload", {}, true), 12045);
  EXPECT_EQ(errorText_,
            "The function is unfamiliar with the Certificate Authority that generated the "
            "server's certificate.");
  EXPECT_TRUE(zltest::receivedRequests(records_).empty());

  // Trusting the test authority lets the same upload succeed against the same receiver.
  setWebCertificateAuthorityForTesting(certificates.authority.string());
  EXPECT_EQ(httpUpload(receiver->port(), "upload", {}, true), 0) << errorText_;
  const std::vector<std::string> requests = zltest::receivedRequests(records_);
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_THAT(requests[0], HasSubstr("zip=bug report.txt,shot.png"));
}

TEST_F(WebUpload, HttpFailuresGiveTheirCodeAndText) {
  const auto receiver = zltest::startReceiver(records_);
  struct Case {
    std::string path;
    int result;
    const char* text;
  };
  // Every status other than success comes back as its own code, with the reason phrase in
  // errorText_. That includes 201, which does not return 0.
  const Case cases[] = {
      {"status/404", 404, "Not Found"},
      {"status/500", 500, "Internal Server Error"},
      {"status/201", 201, "Created"},
      // Redirects are not followed by an upload.
      {"loop", 302, "Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(httpUpload(receiver->port(), c.path), c.result);
    EXPECT_EQ(errorText_, c.text);
  }

  // Nothing listens on a free port, so the connection is refused, giving 12029 and the text paired
  // with it.
  EXPECT_EQ(httpUpload(zltest::freeLoopbackPort(), "upload"), 12029);
  EXPECT_EQ(errorText_, "The attempt to connect to the server failed.");
}

TEST_F(WebUpload, AServerThatNeverAnswersEndsWithTheTimeOut) {
  // The silent server never answers. With the second timeout at 2, the upload ends with 12002
  // instead of hanging.
  const auto silent = zltest::startSilentServer();
  setWebTimeoutsForTesting(60, 2);
  EXPECT_EQ(httpUpload(silent->port(), "upload"), 12002);
  EXPECT_EQ(errorText_, "The request has timed out.");
}

// The open proxy forwards the upload with no credentials. The guarded one refuses it until the
// user and password it was started with are given.
TEST_F(WebUpload, ThroughAProxyWithAndWithoutCredentials) {
  const auto receiver = zltest::startReceiver(records_);
  const auto open = zltest::startProxy(folder_.path());
  EXPECT_EQ(httpUpload(receiver->port(), "upload", {"127.0.0.1", open->port(), "", ""}), 0)
      << errorText_;

  // The guarded proxy writes into its own folder, apart from the receiver's records.
  zltest::ScopedTempFolder guardedFolder("web_proxy");
  const auto guarded = zltest::startProxy(guardedFolder.path(), "relay", "p4ss");
  // The proxy refuses the request (and may reset the connection while the body still comes).
  EXPECT_NE(httpUpload(receiver->port(), "upload", {"127.0.0.1", guarded->port(), "", ""}), 0);
  EXPECT_EQ(httpUpload(receiver->port(), "upload", {"127.0.0.1", guarded->port(), "relay", "p4ss"}),
            0)
      << errorText_;

  // The refused request never reaches the receiver, so only two arrive. Both carry the Via header
  // the proxy adds.
  const std::vector<std::string> requests = zltest::receivedRequests(records_);
  ASSERT_EQ(requests.size(), 2U);
  for (const std::string& request : requests) {
    EXPECT_THAT(request, HasSubstr("header:Via="));
    EXPECT_THAT(request, HasSubstr("zip=bug report.txt,shot.png"));
  }

  // HTTPS goes through the proxy's tunnel, still verified end to end.
  zltest::ScopedTempFolder secureFolder("web_proxy_tls");
  // The TLS receiver records into its own folder, so its single request is counted apart from the
  // plain ones.
  const zltest::TestCertificates certificates = zltest::makeTestCertificates(secureFolder.path());
  const auto secureReceiver = zltest::startReceiver(secureFolder.path(), &certificates);
  setWebCertificateAuthorityForTesting(certificates.authority.string());
  EXPECT_EQ(httpUpload(secureReceiver->port(), "upload",
                       {"127.0.0.1", guarded->port(), "relay", "p4ss"}, true),
            0)
      << errorText_;
  EXPECT_EQ(zltest::receivedRequests(secureFolder.path()).size(), 1U);
}

// The upload names carry folder parts, but the files land directly in the reports folder under
// their last name part: "sub/run.log" is stored as reports/run.log. The missing file is skipped
// and nothing named absent is created.
TEST_F(WebUpload, FtpStoresEachExistingFileInTheFolderInPassiveMode) {
  const std::filesystem::path root = folder_ / "ftp";
  std::filesystem::create_directories(root / "reports");
  const auto server = zltest::startFtpServer(root, "qc", "lab");
  const std::string log = folder_.write("run.log", "log text").string();
  const std::string missing = (folder_ / "absent").string();
  const int result = UploadByFtp("127.0.0.1", "reports", "qc", errorText_, recorder(),
                                 {"BugReport.zip", "x/absent", "sub/run.log"},
                                 {archive_.string(), missing, log}, server->port(), "lab", {});
  EXPECT_EQ(result, 0) << errorText_;
  std::ifstream stored(root / "reports" / "run.log");
  std::stringstream text;
  text << stored.rdbuf();
  EXPECT_EQ(text.str(), "log text");
  EXPECT_EQ(std::filesystem::file_size(root / "reports" / "BugReport.zip"),
            std::filesystem::file_size(archive_));
  EXPECT_FALSE(std::filesystem::exists(root / "reports" / "absent"));
  ASSERT_FALSE(progress_.empty());
  // The total is the sum of the existing files: the archive plus the 8 bytes of "log text". The
  // last record's done is 8, the bytes of the last file alone, so done counts within one file.
  EXPECT_EQ(progress_[0].total, std::filesystem::file_size(archive_) + 8);
  EXPECT_EQ(progress_.back().done, 8U);

  // A wrong password gives 12015, and errorText_ carries the server's 530 reply. An empty progress
  // callback is accepted.
  EXPECT_EQ(UploadByFtp("127.0.0.1", "", "qc", errorText_, {}, {"BugReport.zip"},
                        {archive_.string()}, server->port(), "wrong", {}),
            12015);
  EXPECT_THAT(errorText_, HasSubstr("530"));
}

// No files means no connection: the port is free, yet the result is 0 and no progress is reported.
TEST_F(WebUpload, FtpWithNothingToSendDoesNotConnect) {
  EXPECT_EQ(UploadByFtp("127.0.0.1", "", "", errorText_, recorder(), {}, {},
                        zltest::freeLoopbackPort(), "", {}),
            0);
  EXPECT_TRUE(progress_.empty());
}

}  // namespace
}  // namespace zentralog
