// The e-mail stage's events and retries around a real SMTP delivery on 127.0.0.1.
#include "reporter/send/send_by_mail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "tests/reporter/send/recorded_failures.h"
#include "tests/support/peer_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A delivery whose event handlers are scripted by the test.
class ScriptedHost final : public TMailStageHost {
 public:
  // Settings for a delivery to a server on 127.0.0.1. Each test sets the port itself.
  ScriptedHost() {
    options.SetMailSendMode(2);
    options.SetSmtpHost("127.0.0.1");
    options.SetMailTo("ana@example.test");
    options.SetMailSubject("Erro");
    options.SetMailBody("Corpo da mensagem.");
    options.SetSmtpFrom("lab@example.test");
  }
  const TZentraModuleOptions& Options() override { return options; }
  // Records every notification. Only the before-mail action can be refused, and only when execute
  // is false; refusing it ends the stage before any delivery starts.
  bool ActionNotify(std::uint8_t action) override {
    events.push_back("notify " + std::to_string(action));
    return action != kActionBeforeMail || execute;
  }
  // Allows one retry. The first error moves the SMTP port to retryOnPort and clears that field, so
  // a second error returns false and the stage gives up.
  bool ActionError(std::uint8_t action) override {
    events.push_back("error " + std::to_string(action));
    if (retryOnPort == 0) {
      return false;
    }
    options.SetSmtpPort(retryOnPort);
    retryOnPort = 0;
    return true;
  }
  std::vector<TMailFile> AttachedFiles() override { return {}; }
  std::string SendText() override { return "TEXTO DO RELATÓRIO"; }
  std::string CurrentReport() override { return "relatório atual"; }
  // No progress session is offered, so the stage runs with no progress display.
  TSendProgressSession* ShowSendProgress(bool) override { return nullptr; }
  const TDeliveryFailures& Failures() override { return sink; }

  TZentraModuleOptions options{"", false};
  bool execute = true;
  std::uint16_t retryOnPort = 0;
  std::vector<std::string> events;
  RecordedFailures failures;
  // Must be declared after failures, because sink() captures that object's address. failures has
  // to be constructed first, and the host must not move while the sink is in use.
  TDeliveryFailures sink = failures.sink();
};

// Reads the record file the SMTP peer writes for each message it receives.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Refusing the before-mail event makes SendByMail return false, with no error event and no further
// notification.
TEST(SendByMail, AHandlerCancelsTheStageBeforeItStarts) {
  ScriptedHost host;
  host.execute = false;
  EXPECT_FALSE(SendByMail(host));
  EXPECT_THAT(host.events, ElementsAre("notify 4"));
}

TEST(SendByMail, TheErrorEventRetriesWithTheOptionsItChanged) {
  const zltest::ScopedTempFolder inbox("mail_stage_inbox");
  const zltest::PeerProcess peer(
      {SEND_TEST_FOLDER "/smtp_peer.py", "plain", inbox.path().string()});
  ASSERT_NE(peer.port(), 0);
  ScriptedHost host;
  // A free loopback port with nothing listening makes the first attempt fail to connect.
  host.options.SetSmtpPort(zltest::freeLoopbackPort());
  host.options.SetReportInMailBody(true);
  host.retryOnPort = peer.port();
  EXPECT_TRUE(SendByMail(host));
  // The failed attempt raises error 5. The retry on the peer's port succeeds, and then notify 5
  // follows.
  EXPECT_THAT(host.events, ElementsAre("notify 4", "error 5", "notify 5"));
  // Only the failed first attempt leaves a warning.
  ASSERT_EQ(host.failures.warnings.size(), 1u);
  EXPECT_THAT(host.failures.warnings[0], HasSubstr("[SMTP] Connection error: "));
  // With the report in the body, the peer's record shows the body, three CRLF pairs and then the
  // report text. The check stops before the accented letter.
  EXPECT_THAT(readText(inbox / "message-1.txt"),
              HasSubstr("'Corpo da mensagem.\\r\\n\\r\\n\\r\\nTEXTO DO RELAT"));
}

TEST(SendByMail, WithoutRetryTheStageFails) {
  ScriptedHost host;
  host.options.SetSmtpPort(zltest::freeLoopbackPort());
  EXPECT_FALSE(SendByMail(host));
  EXPECT_THAT(host.events, ElementsAre("notify 4", "error 5", "notify 5"));
  host.events.clear();
  // Switching to mode 0 still gives the same three events and a failed stage.
  host.options.SetMailSendMode(0);
  EXPECT_FALSE(SendByMail(host));
  EXPECT_THAT(host.events, ElementsAre("notify 4", "error 5", "notify 5"));
}

}  // namespace
}  // namespace zentralog
