// The whole delivery against a real mail server on 127.0.0.1: the log copy in the archive,
// the outcome box, and on failure the clipboard and the archive kept in the log folder; the
// temporary files are gone afterwards.
#include "reporter/send/deliver_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/send/keep_failed_report.h"
#include "tests/reporter/send/recorded_failures.h"
#include "tests/support/peer_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Ignores every progress call, so the web progress can be handed over without any window.
class NoProgress final : public TSendProgress {
 public:
  void ShowSendProgress(bool) override {}
  void SetProgressText(std::string_view) override {}
  void SetProgressPosition(int) override {}
  void CloseProgress() override {}
};

// The pipeline's side of a delivery, recorded.
class RecordingHost final : public TDeliveryHost {
 public:
  explicit RecordingHost(const fs::path& logFolder) : logFolder_(logFolder) {
    // The flags turn on the outcome box, the copy of the report to the clipboard on failure, and
    // keeping the failed archive in the log folder. Each of these is checked by the tests below.
    options.SetMailSendMode(2);
    options.SetSmtpHost("127.0.0.1");
    options.SetMailTo("ana@example.test");
    options.SetMailSubject("Erro");
    options.SetMailBody("Corpo.");
    options.SetSendFlags(flagSet<std::uint16_t>(SendFlag::kShowSendResult));
    options.SetHandlingFlags(flagSet<std::uint16_t>(HandlingFlag::kCopyReportOnSendFailure,
                                                    HandlingFlag::kKeepFailedReports));
  }
  const TZentraModuleOptions& Options() override { return options; }
  // Each action is recorded in the order the delivery calls it. A notification answers true and an
  // error answers false.
  bool ActionNotify(std::uint8_t action) override {
    events.push_back("notify " + std::to_string(action));
    return true;
  }
  bool ActionError(std::uint8_t action) override {
    events.push_back("error " + std::to_string(action));
    return false;
  }
  // The extra files are appended to the list the delivery passes in, so they end up in the archive
  // next to the log copy.
  void AttachedFilesRequest(std::vector<std::string>& files) override {
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
  }
  std::vector<std::string> CustomWebFields() override { return {}; }
  TTrackerFacts TrackerFacts() override { return {}; }
  std::string SendText() override { return "Relatório do erro\r\n"; }
  std::string CurrentReport() override { return "relatório atual"; }
  // The log copy's archive entry is named after this file, especificacoes.elf.
  std::string LogFileName() override { return (logFolder_ / "especificacoes.elf").string(); }
  bool ScreenshotChosen() override { return false; }
  std::time_t ErrorTime() override { return 1735689599; }
  void ClearLastWarning() override {}
  const TDeliveryFailures& Failures() override { return sink; }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  void ShowMessageBox(const std::string& caption, const std::string& text, bool error) override {
    boxes.push_back(caption + "|" + text + (error ? "|error" : "|information"));
  }
  // No progress session is offered, and the deliveries below run with none.
  TSendProgressSession* ShowSendProgress(bool) override { return nullptr; }
  TSendProgress& WebProgress() override { return progress; }

  TZentraModuleOptions options{"", false};
  std::vector<std::string> extraFiles;
  std::vector<std::string> events;
  std::vector<std::string> boxes;
  std::string clipboard;
  RecordedFailures failures;
  // sink is built from failures, so it must be declared after failures to be initialized after it.
  TDeliveryFailures sink = failures.sink();

 private:
  fs::path logFolder_;
  NoProgress progress;
};

class DeliverReportTest : public ::testing::Test {
 protected:
  // TMPDIR is pointed at a private folder, so the delivery's temporary files land where
  // expectTemporaryFolderEmpty can see them.
  void SetUp() override {
    const char* previous = std::getenv("TMPDIR");
    previousTmp_ = previous != nullptr ? previous : "";
    setenv("TMPDIR", temporary_.path().c_str(), 1);
  }
  void TearDown() override {
    // An empty saved value means TMPDIR was unset, so it is unset again and not set to an empty
    // string.
    if (previousTmp_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", previousTmp_.c_str(), 1);
    }
  }
  // Nothing of the delivery is left in the temporary folder.
  void expectTemporaryFolderEmpty() const { EXPECT_TRUE(fs::is_empty(temporary_.path())); }

  zltest::ScopedTempFolder temporary_{"deliver_tmp"};
  zltest::ScopedTempFolder logs_{"deliver_logs"};
  // The mail peer writes each message it receives into this folder.
  zltest::ScopedTempFolder inbox_{"deliver_inbox"};
  std::string previousTmp_;
};

TEST_F(DeliverReportTest, SentArchiveHoldsTheLogCopyAndTheApplicationsFiles) {
  // The peer is a local SMTP server script in "plain" mode. A port of 0 means it did not start.
  const zltest::PeerProcess peer(
      {SEND_TEST_FOLDER "/smtp_peer.py", "plain", inbox_.path().string()});
  ASSERT_NE(peer.port(), 0);
  RecordingHost host(logs_.path());
  host.options.SetSmtpPort(peer.port());
  host.extraFiles = {logs_.write("settings.ini", "[a]\r\nb=1\r\n").string()};
  DeliverReport(host);
  EXPECT_THAT(host.failures.warnings, IsEmpty());
  // A successful send gives two notifications and no error.
  EXPECT_THAT(host.events, ElementsAre("notify 4", "notify 5"));
  EXPECT_THAT(host.boxes,
              ElementsAre("Information.|The message was sent successfully.|information"));
  EXPECT_EQ(host.clipboard, "");
  std::ifstream in(inbox_ / "message-1.txt");
  std::ostringstream message;
  message << in.rdbuf();
  EXPECT_THAT(message.str(), HasSubstr("file application/octet-stream BugReport"));
  // The log copy ends with three line ends.
  EXPECT_THAT(message.str(), HasSubstr("  entry especificacoes.elf: 26 bytes"));
  // "[a]\r\nb=1\r\n" is 3 + 2 + 3 + 2 = 10 bytes, stored unchanged.
  EXPECT_THAT(message.str(), HasSubstr("  entry settings.ini: 10 bytes"));
  expectTemporaryFolderEmpty();
}

TEST_F(DeliverReportTest, FailureCopiesTheReportAndKeepsTheArchive) {
  RecordingHost host(logs_.path());
  // Nothing listens on the free port, so the connection fails and the failure path runs.
  host.options.SetSmtpPort(zltest::freeLoopbackPort());
  // These are Archive_10.zip through Archive_20.zip, eleven old archives.
  for (int i = 0; i < 11; ++i) {
    logs_.write("Archive_" + std::to_string(10 + i) + ".zip", "old");
  }
  DeliverReport(host);
  // On failure the error action comes between the two notifications.
  EXPECT_THAT(host.events, ElementsAre("notify 4", "error 5", "notify 5"));
  EXPECT_THAT(host.boxes,
              ElementsAre("Information.|Sorry, sending the message didn't work.|error"));
  // The clipboard receives CurrentReport because the copy-on-failure flag is set.
  EXPECT_EQ(host.clipboard, "relatório atual");
  // The archive joined the eleven old ones; the ten greatest names are left.
  std::vector<std::string> kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(logs_.path())) {
    if (entry.path().extension() == ".zip") {
      kept.push_back(entry.path().filename().string());
    }
  }
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 10u);
  // 11 old archives plus BugReport.zip make 12. Sorting drops the two smallest names, Archive_10
  // and Archive_11, and "B" sorts after "A", so BugReport.zip is the greatest.
  EXPECT_EQ(kept.front(), "Archive_12.zip");
  EXPECT_EQ(kept.back(), "BugReport.zip");
  expectTemporaryFolderEmpty();
}

// Only names beyond the ten greatest are returned, so two names give none.
TEST(SurplusFailedReports, TheGreatestTenStay) {
  EXPECT_THAT(surplusFailedReports({"c.zip", "a.zip"}), IsEmpty());
  std::vector<std::string> twelve;
  // The twelve names go in from l down to a, and the two surplus names come back in ascending
  // order.
  for (char c = 'l'; c >= 'a'; --c) {
    twelve.push_back(std::string(1, c) + ".zip");
  }
  EXPECT_THAT(surplusFailedReports(twelve), ElementsAre("a.zip", "b.zip"));
}

}  // namespace
}  // namespace zentralog
