/*
 * Drives SendByWeb through RecordingHost, which serves as both the stage's host and its progress
 * sink and appends every call it receives to string vectors, so a test can compare the exact order
 * of notifications, progress windows and web-field requests. WebStage writes a one-entry zip
 * archive into a temporary folder and starts the receiver peer writing its records there, and
 * receivedRequests reads back what actually arrived. TrackerStage instead starts the fake tracker
 * script for each submission, with a scenario name and the credentials it accepts. Tests that
 * override the web library name reset it with an empty name before they end.
 */
#include "reporter/web/web_stage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/web/url_parts.h"
#include "reporter/web/web_library.h"
#include "tests/reporter/web/web_peers.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A delivery that records what the web stage asks of it.
class RecordingHost final : public TWebStageHost, public TSendProgress {
 public:
  // TWebStageHost:
  const TZentraModuleOptions& Options() override { return options; }
  // Records the action number exactly as passed. The returned flag decides whether the stage runs,
  // so clearing execute makes the stage stop after this first notification.
  bool ActionNotify(std::uint8_t action) override {
    events.push_back("notify " + std::to_string(action));
    return execute;
  }
  // The return value answers whether to retry. With no onError set, a failure is never retried, so
  // the stage ends after one attempt.
  bool ActionError(std::uint8_t action) override {
    events.push_back("error " + std::to_string(action));
    if (onError)
      return onError();
    return false;
  }
  // Logged as an event so its position against the progress window's show and close calls can be
  // checked. The two returned fields must show up verbatim in the receiver's record.
  std::vector<std::string> CustomWebFields() override {
    events.emplace_back("web fields");
    return {"version=1.0", "user=ana"};
  }
  // Returned by value, so the stage gets a copy of whatever the test put into files before the
  // call.
  std::vector<TWebFile> AttachedFiles() override { return files; }
  TTrackerFacts TrackerFacts() override {
    return {"1.0", "EAccessViolation", "Access violation at address 0.", "3F2A"};
  }
  // The numeric code comes first, so the expected warnings read like "6 HTTP error code: ...".
  void ReportWarning(TZentraLogErrorCode code, std::string_view message) override {
    warnings.push_back(std::to_string(static_cast<int>(code)) + " " + std::string(message));
  }
  // Caption and text are joined with ": ", which is why the expected box begins "Information.: ".
  void ShowInformationBox(std::string_view caption, std::string_view text) override {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
  }
  // Delegates to the options, so any text looked up by index comes from the same options object
  // the test configured.
  std::string Text(std::size_t index) override { return options.Text(index); }
  // The host is its own progress sink, so progress show and close calls land in the same events
  // vector as notifications and can be ordered against them.
  TSendProgress& Progress() override { return *this; }

  // TSendProgress:
  void ShowSendProgress(bool topMost) override {
    // The two spellings tell apart the progress window asked for as top-most from the plain one.
    // The in-thread test expects plain "show".
    events.push_back(topMost ? "show top-most" : "show");
  }
  void SetProgressText(std::string_view text) override { texts.emplace_back(text); }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  void CloseProgress() override { events.emplace_back("close"); }

  // Options() hands out a reference to this member, so changes made inside onError are seen by a
  // retry that reads the options again.
  TZentraModuleOptions options{"", false};
  bool execute = true;
  // When set, it replaces the default "no retry" answer of ActionError. Tests use it to change
  // options between attempts or to allow a fixed number of retries.
  std::function<bool()> onError;
  std::vector<TWebFile> files;
  std::vector<std::string> events;
  std::vector<std::string> warnings;
  std::vector<std::string> boxes;
  std::vector<std::string> texts;
  std::vector<int> positions;
};

// Members are built in declaration order: folder_ comes first, so archive_ and records_ can point
// into it before receiver_ is started on records_. In reverse order, the receiver stops before the
// folder is removed.
class WebStage : public ::testing::Test {
 protected:
  void SetUp() override {
    zltest::writeZipArchive(archive_, {{"report.txt", "the report"}});
    // The first name is the file on disk and the second is the name it is uploaded under. The
    // received part is expected to carry the second name.
    host_.files = {{archive_.string(), "BugReport_PC_2026.zip"}};
  }

  // The URL gives only host and path; the receiver's port is set separately, because the peer's
  // port is known only after it starts.
  void useReceiver(std::uint8_t mode, const std::string& path) {
    host_.options.SetWebSendMode(mode);
    host_.options.SetWebUrl("http://127.0.0.1/" + path);
    host_.options.SetWebPort(receiver_->port());
  }

  zltest::ScopedTempFolder folder_{"web_stage"};
  std::filesystem::path archive_ = folder_ / "BugReport.zip";
  std::filesystem::path records_ = folder_.path();
  std::unique_ptr<zltest::PeerProcess> receiver_ = zltest::startReceiver(records_);
  RecordingHost host_;
};

TEST_F(WebStage, HttpSendsTheArchiveWithTheApplicationsWebFields) {
  // With no send flags set, the progress window is shown top-most. The single file becomes part
  // zl_upload_file_0, and the receiver's record lists the zip entry it found inside.
  useReceiver(wsmHttp, "reports/receive");
  const TWebStageResult result = SendByWeb(host_);
  EXPECT_TRUE(result.sent);
  EXPECT_THAT(host_.events,
              ElementsAre("notify 6", "show top-most", "web fields", "close", "notify 7"));
  EXPECT_THAT(host_.warnings, IsEmpty());
  const std::vector<std::string> requests = zltest::receivedRequests(records_);
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_THAT(requests[0], HasSubstr("path=/reports/receive\n"));
  EXPECT_THAT(requests[0], HasSubstr("field:version=1.0\nfield:user=ana\n"));
  EXPECT_THAT(requests[0], HasSubstr("file:zl_upload_file_0=BugReport_PC_2026.zip"));
  EXPECT_THAT(requests[0], HasSubstr("zip=report.txt\n"));
  // At least the two connection texts and one sending text are expected. Position runs from 0 to
  // 100 over the upload.
  ASSERT_GE(host_.texts.size(), 3U);
  EXPECT_EQ(host_.texts[0], "Connecting with server...");
  EXPECT_EQ(host_.texts[1], "Connected with server.");
  EXPECT_EQ(host_.texts.back(), "Sending message...");
  EXPECT_EQ(host_.positions.front(), 0);
  EXPECT_EQ(host_.positions.back(), 100);
}

// The port is free and nothing listens on it, so any connection attempt would fail. Success
// therefore shows that an empty file list skips the upload.
TEST_F(WebStage, NothingToSendSucceedsWithoutConnecting) {
  host_.files.clear();
  host_.options.SetWebSendMode(wsmHttp);
  host_.options.SetWebUrl("http://127.0.0.1/x");
  host_.options.SetWebPort(zltest::freeLoopbackPort());
  EXPECT_TRUE(SendByWeb(host_).sent);
  EXPECT_THAT(host_.warnings, IsEmpty());
}

// Only the first notification is logged: no progress window, no web fields, no closing
// notification and no request recorded.
TEST_F(WebStage, AClearedExecuteFlagSkipsTheStage) {
  useReceiver(wsmHttp, "x");
  host_.execute = false;
  EXPECT_FALSE(SendByWeb(host_).sent);
  EXPECT_THAT(host_.events, ElementsAre("notify 6"));
  EXPECT_TRUE(zltest::receivedRequests(records_).empty());
}

// The receiver answers status/500 with that status. The first failure calls onError, which points
// the URL at /fixed and asks for a retry. The second attempt uses the new URL, which shows the
// stage re-reads the options for each attempt.
TEST_F(WebStage, AFailureIsWarnedAndRetriedWithTheOptionsReadAgain) {
  useReceiver(wsmHttp, "status/500");
  // With the in-thread flag the window is shown plain, not top-most, as the expected events show.
  host_.options.SetSendFlags(flagSet<std::uint16_t>(SendFlag::kSendInThread));
  host_.onError = [this] {
    host_.options.SetWebUrl("http://127.0.0.1/fixed");
    return true;
  };
  EXPECT_TRUE(SendByWeb(host_).sent);
  EXPECT_THAT(host_.warnings, ElementsAre("6 HTTP error code: 500 (Internal Server Error)"));
  // The failed attempt ends with "error 7" instead of "notify 7"; the retried, successful attempt
  // repeats the show, fields and close steps and ends with "notify 7".
  EXPECT_THAT(host_.events, ElementsAre("notify 6", "show", "web fields", "close", "error 7",
                                        "show", "web fields", "close", "notify 7"));
  // The receiver records the refused request too, so two attempts give two records.
  EXPECT_EQ(zltest::receivedRequests(records_).size(), 2U);
}

// No peer listens on the FTP port, so the connection fails. The HTTPS case then fails at loading
// the web library because the override names a file that is not there.
TEST_F(WebStage, UploadWarningsNameTheProtocolAndTheCause) {
  host_.options.SetWebUrl("ftp://127.0.0.1/reports");
  host_.options.SetWebPort(zltest::freeLoopbackPort());
  host_.options.SetWebSendMode(wsmFtp);
  EXPECT_FALSE(SendByWeb(host_).sent);

  setWebLibraryNameForTesting("libzentralog-absent.so");
  host_.options.SetWebSendMode(wsmHttps);
  EXPECT_FALSE(SendByWeb(host_).sent);
  // Reset before any expectation is checked, so the override cannot stay in force for later tests.
  setWebLibraryNameForTesting("");

  // Each warning begins with its own code, 8 for the FTP failure and 7 for the HTTPS one, followed
  // by the protocol name and the cause.
  EXPECT_THAT(host_.warnings,
              ElementsAre("8 FTP error code: 12029 (The attempt to connect to the server failed.)",
                          "7 HTTPS error code: -1 - Cannot find the \"libcurl.so.4\" library."));
}

class TrackerStage : public ::testing::Test {
 protected:
  void SetUp() override {
    zltest::writeZipArchive(archive_, {{"report.txt", "the report"}});
    host_.files = {{archive_.string(), "BugReport.zip"}};
  }

  // The tracker peer lives only for this call and is stopped when submitTo returns, after
  // SendByWeb has finished. It accepts user "ana" and password "pw", so passing another password
  // makes the login fail.
  TWebStageResult submitTo(const std::string& scenario, const std::string& password) {
    const zltest::PeerProcess tracker({"/usr/bin/python3", FAKE_TRACKER_SCRIPT, "mantis",
                                       folder_.path().string(), "ana", "pw", "Quality Lab", "Crash",
                                       scenario});
    // Port and tracker settings are written after the peer starts because its port is only known
    // then.
    host_.options.SetWebSendMode(wsmMantis);
    host_.options.SetWebUrl("http://127.0.0.1/tracker");
    host_.options.SetWebPort(tracker.port());
    host_.options.SetTrackerUser("ana");
    host_.options.SetTrackerPassword(password);
    host_.options.SetTrackerProject("Quality Lab");
    host_.options.SetTrackerCategory("Crash");
    host_.options.SetTrackerAssignTo("ana@lab");
    return SendByWeb(host_);
  }

  zltest::ScopedTempFolder folder_{"tracker_stage"};
  std::filesystem::path archive_ = folder_ / "BugReport.zip";
  RecordingHost host_;
};

// The "new" scenario files an entry without the closed-entry box. Progress ends at 100 with
// "Disconnected." as the last text.
TEST_F(TrackerStage, ANewEntryIsFiledWithTheArchiveAndTheProgressShown) {
  const TWebStageResult result = submitTo("new", "pw");
  EXPECT_TRUE(result.sent);
  EXPECT_FALSE(result.closedBoxShown);
  EXPECT_THAT(host_.warnings, IsEmpty());
  EXPECT_THAT(host_.texts, ::testing::Contains("Select project..."));
  EXPECT_EQ(host_.texts.back(), "Disconnected.");
  EXPECT_EQ(host_.positions.back(), 100);
}

// In the "closed" scenario the tracker reports the entry as closed. The stage shows the
// information box and still reports sent, with closedBoxShown telling the caller the box was
// shown.
TEST_F(TrackerStage, AClosedEntryShowsItsBoxAndCountsAsSent) {
  const TWebStageResult result = submitTo("closed", "pw");
  EXPECT_TRUE(result.sent);
  EXPECT_TRUE(result.closedBoxShown);
  EXPECT_THAT(host_.boxes, ElementsAre("Information.: These BUG is just closed.\r\nContact the "
                                       "program support to obtain an update."));
}

// The tracker path never asks for web fields, which is why the events go straight from showing
// progress to closing. With no onError the failure is not retried, and "notify 7" still closes the
// stage.
TEST_F(TrackerStage, AFailedLoginIsWarned) {
  const TWebStageResult result = submitTo("new", "wrong");
  EXPECT_FALSE(result.sent);
  EXPECT_THAT(host_.warnings, ElementsAre("9 Invalid login request."));
  EXPECT_THAT(host_.events,
              ElementsAre("notify 6", "show top-most", "close", "error 7", "notify 7"));
}

// NO_SESSION_CURL names a library in which no HTTP session can be created, so every attempt fails
// the same way.
TEST_F(TrackerStage, AConnectionThatCannotBeMadeIsWarnedAndMayBeRetried) {
  setWebLibraryNameForTesting(NO_SESSION_CURL);
  bool retried = false;
  // std::exchange returns the old value and sets retried, so the first failure answers true and
  // every later one false. That gives exactly one retry, and so two warnings and two "error 7"
  // events.
  host_.onError = [&retried] { return !std::exchange(retried, true); };
  const TWebStageResult result = submitTo("new", "pw");
  setWebLibraryNameForTesting("");
  EXPECT_FALSE(result.sent);
  EXPECT_THAT(host_.warnings,
              ElementsAre("9 Cannot create an HTTP connection with the host: 127.0.0.1",
                          "9 Cannot create an HTTP connection with the host: 127.0.0.1"));
  EXPECT_THAT(host_.events, ElementsAre("notify 6", "show top-most", "close", "error 7",
                                        "show top-most", "close", "error 7", "notify 7"));
}

}  // namespace
}  // namespace zentralog
