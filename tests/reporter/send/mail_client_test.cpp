// The desktop's mail client through xdg-email and xdg-open, with a recording handler
// registered for mailto: in private XDG folders.
#include "reporter/send/mail_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reporter/send/delivery_failures.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own temporary folder holding a mailto: handler, so the mail client code runs
// the real xdg commands, but the only thing they can open is a shell script that logs the URL it
// was given.
class MailClient : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = (folder_ / "record-mailto").string();
    // The handler script appends its first argument, the mailto URL, as one line to the file
    // "opened". The argument is quoted, so spaces and ampersands in the URL reach the file
    // unchanged.
    folder_.write("record-mailto", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                       (folder_ / "opened").string() + "\"\n");
    // Without the execute bits, the desktop entry's Exec line could not run the script.
    chmod(script.c_str(), 0755);
    std::filesystem::create_directories(folder_ / "data/applications");
    std::filesystem::create_directories(folder_ / "config");
    // %u in the Exec line passes the single URL to the script as its first argument.
    folder_.write("data/applications/recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script +
                      " %u\nMimeType=x-scheme-handler/mailto;\n");
    // Makes the recorder the default mailto handler for the user configuration folder set below.
    folder_.write("config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/mailto=recorder.desktop\n");
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // The system-wide search folders point at a path that does not exist, so handlers installed on
    // the machine are never found and the recorder is the only choice.
    setenv("XDG_DATA_DIRS", (folder_ / "none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (folder_ / "none").c_str(), 1);
    // Unsetting these leaves no desktop session for the commands to detect and no browser override
    // to try first.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "BROWSER"}) {
      unsetenv(name);
    }
    // The desktop's handlers are only asked in a graphical session; nothing connects to it.
    setenv("DISPLAY", ":97", 1);
    // The subjects in the tests use %MAIL_TEST_PROGRAM%, and the expected URLs show it replaced by
    // this value.
    setenv("MAIL_TEST_PROGRAM", "especificacoes", 1);
    // Each warning is stored as its numeric code, a space and the message, which is the form
    // FailuresAreWarnings compares.
    failures_.warning = [this](TZentraLogErrorCode code, std::string_view message) {
      warnings_.push_back(std::to_string(code) + " " + std::string(message));
    };
  }

  // Returns an empty string when the handler never ran, because the file then does not exist.
  std::string opened() const {
    std::ifstream in(folder_ / "opened");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  zltest::ScopedTempFolder folder_{"mail_client"};
  TDeliveryFailures failures_;
  std::vector<std::string> warnings_;
};

// The second attachment names a file that was never written. It is left out of the URL, and it
// still produces no warning.
TEST_F(MailClient, ComposedMessageCarriesTheExistingFiles) {
  const std::string zip = folder_.write("BugReport.zip", "zip").string();
  ASSERT_TRUE(SendByMapi(
      "ana@example.test; bia@example.test", "Erro no %MAIL_TEST_PROGRAM%", "Veja o relatório.",
      {{zip, "BugReport.zip"}, {(folder_ / "gone.png").string(), "gone.png"}}, failures_));
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
  const std::string url = opened();
  EXPECT_THAT(url, ::testing::StartsWith("mailto:ana@example.test"));
  EXPECT_THAT(url, HasSubstr("bia@example.test"));
  EXPECT_THAT(url, HasSubstr("especificacoes"));
  EXPECT_THAT(url, HasSubstr("attach="));
  EXPECT_THAT(url, HasSubstr("BugReport.zip"));
  EXPECT_THAT(url, Not(HasSubstr("gone.png")));
}

TEST_F(MailClient, MailtoCommandGetsTheEncodedAddress) {
  // In the expected URL the subject's variable is expanded and spaces and & become %20 and %26.
  // Three %0D%0A pairs separate the body from the report text, and the accented letters pass as
  // raw bytes. The final newline comes from the script's printf.
  ASSERT_TRUE(SendByMailto("ana@example.test", "Erro %MAIL_TEST_PROGRAM%", "Corpo & mais",
                           "Relatório\r\nlinha 2", failures_));
  EXPECT_EQ(opened(),
            "mailto:ana@example.test?Subject=Erro%20especificacoes&Body=Corpo%20%26%20mais%0D%0A"
            "%0D%0A%0D%0ARelatório%0D%0Alinha%202\n");
}

TEST_F(MailClient, FailuresAreWarnings) {
  // No handler for mailto: the mail client reports that it cannot send.
  std::filesystem::remove(folder_ / "config/mimeapps.list");
  std::filesystem::remove(folder_ / "data/applications/recorder.desktop");
  // With no handler left, this first call gives the code 3 warning.
  EXPECT_FALSE(SendByMapi("ana@example.test", "s", "b", {}, failures_));
  // Without the commands on PATH neither way starts.
  const std::string path = std::getenv("PATH");
  // PATH points at a missing folder, so neither xdg-email nor xdg-open can be found. It is
  // restored afterwards for the tests that follow.
  setenv("PATH", (folder_ / "none").c_str(), 1);
  EXPECT_FALSE(SendByMapi("ana@example.test", "s", "b", {}, failures_));
  EXPECT_FALSE(SendByMailto("ana@example.test", "s", "b", "r", failures_));
  setenv("PATH", path.c_str(), 1);
  // There is one warning per failed call, in call order. The last one carries the system's text
  // for the command that could not be started.
  EXPECT_THAT(warnings_,
              ::testing::ElementsAre("3 Cannot send the MAPI message.",
                                     "3 Cannot open the MAPI dll.", "4 No such file or directory"));
}

}  // namespace
}  // namespace zentralog
