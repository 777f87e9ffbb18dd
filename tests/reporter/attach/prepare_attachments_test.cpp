// The attachment list and its archive, opened by Python's zipfile.
#include "reporter/attach/prepare_attachments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reporter/attach/temporary_files.h"
#include "reporter/attach/zip_writer.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;

// Two lowercase digits per byte, high nibble first, so "\x01\xff" gives "01ff".
std::string hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The archive's entries as zip_entries.py prints them (name, method, encrypted, date,
// content), split into lines; empty when Python cannot read it.
std::vector<std::string> zipEntries(const std::string& archive, const char* password = nullptr) {
  zltest::ChildCommand command{{"python3", ZIP_ENTRIES_SCRIPT, archive}};
  if (password != nullptr) {
    // The password is passed as an extra argument only when one is given.
    command.arguments.emplace_back(password);
  }
  const zltest::ChildRun run = zltest::runChild(command);
  // A nonzero exit or a signal gives an empty list. This is how unreadable archives, such as one
  // opened with a wrong password, show up.
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    return {};
  }
  return zltest::outputLines(run);
}

// An entry line without its date column.
std::string entry(const std::string& name, bool encrypted, std::string_view content) {
  // Every expected entry has method 8, the zip deflate method.
  return name + "\t8\t" + (encrypted ? "1" : "0") + "\t" + hex(content);
}

std::vector<std::string> withoutDates(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    // Finds the third tab, the one that ends the encrypted column. The erase then runs up to the
    // fourth tab, dropping that tab and the date. For example, "a\t8\t0\t202601050708\tff" becomes
    // "a\t8\t0\tff".
    const std::size_t third = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
    line.erase(third, line.find('\t', third + 1) - third);
  }
  return lines;
}

class PrepareAttachmentsTest : public ::testing::Test {
 protected:
  // Send flags are cleared for every test, so only the flags a test sets apply.
  void SetUp() override { options_.SetSendFlags(0); }

  zltest::ScopedTempFolder temp_{"zl_attach"};
  // Members are built in declaration order, so temp_ must come before tmpdir_, which reads its
  // path.
  zltest::ScopedEnvironment tmpdir_{"TMPDIR", temp_.path().string()};
  zltest::ScopedTempFolder other_{"zl_attach_other"};
  TZentraModuleOptions options_{"", false};
  TAttachmentStamps stamps_{};
};

TEST_F(PrepareAttachmentsTest, PacksTheExistingFilesUnderTheirPlainNames) {
  temp_.write("Program.elf", "log copy");
  temp_.write("Program.xml", "<Doc>");
  temp_.write("Screenshot.png", "png");
  temp_.write("LastHTMLPage.html", "<html>");
  const auto extra = other_.write("notes.txt", "extra");
  const auto added = other_.write("added.txt", "from the event");
  // Blank items between the separators are dropped. The missing file is still handed to the event,
  // as seen shows, but never reaches the archive.
  options_.SetAttachedFiles(" " + extra.string() + " ;; /no/such/file.txt ;");
  options_.SetSendFlags(flagSet<std::uint16_t>(SendFlag::kAttachXmlLog, SendFlag::kAttachScreenshot,
                                               SendFlag::kAttachLastHtmlPage,
                                               SendFlag::kStampAttachmentComputer));
  stamps_ = {true, false, "LAB-PC", {}};
  TAttachmentRequest request;
  request.logFileName = "/var/log/zl/Program.elf";
  request.screenshotChosen = true;
  request.hasLastHtmlPage = true;
  std::vector<std::string> seen;
  // The event sees the list built so far and may change it. Removing the HTML page here keeps it
  // out of the archive.
  request.attachedFilesEvent = [&](std::vector<std::string>& files) {
    seen = files;
    files.push_back(added.string());
    std::erase(files, temp_.path() / "LastHTMLPage.html");
  };

  const TPreparedAttachments prepared = PrepareAttachments(options_, stamps_, request);

  const std::string tmp = temp_.path().string() + "/";
  // Extra attached files come first, then the log copy, screenshot, HTML page and XML copy.
  EXPECT_THAT(seen,
              ElementsAre(extra.string(), "/no/such/file.txt", tmp + "Program.elf",
                          tmp + "Screenshot.png", tmp + "LastHTMLPage.html", tmp + "Program.xml"));
  // Only the archive is delivered, under its computer-stamped name.
  ASSERT_EQ(prepared.Files().size(), 1U);
  EXPECT_EQ(prepared.Files()[0].path, tmp + "BugReport.zip");
  EXPECT_EQ(prepared.Files()[0].name, "BugReport__LAB-PC.zip");
  // The archive follows the final list order. It holds no entry for the missing file or for the
  // removed HTML page.
  EXPECT_THAT(
      withoutDates(zipEntries(prepared.ArchivePath())),
      ElementsAre(entry("notes.txt", false, "extra"), entry("Program.elf", false, "log copy"),
                  entry("Screenshot.png", false, "png"), entry("Program.xml", false, "<Doc>"),
                  entry("added.txt", false, "from the event")));
}

TEST_F(PrepareAttachmentsTest, TheLogCopyStaysOutOfMailOnlyWhenTheReportIsInTheBody) {
  temp_.write("Program.elf", "log copy");
  struct Case {
    bool forEmail;
    bool reportInBody;
    bool archived;
  } cases[] = {{true, false, true}, {true, true, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forEmail ? "e-mail" : "web") + (c.reportInBody ? ", body" : ""));
    options_.SetReportInMailBody(c.reportInBody);
    TAttachmentRequest request;
    request.forEmail = c.forEmail;
    request.logFileName = "Program.elf";
    const TPreparedAttachments prepared = PrepareAttachments(options_, stamps_, request);
    // The list always names the archive, whether or not it was written.
    ASSERT_EQ(prepared.Files().size(), 1U);
    // The archive exists exactly when something was packed. With the report in an e-mail body the
    // log copy is left out, so no archive is made.
    EXPECT_EQ(std::filesystem::exists(prepared.Files()[0].path), c.archived);
  }
}

TEST_F(PrepareAttachmentsTest, ThePasswordEncryptsEveryEntry) {
  temp_.write("Program.elf", "secret log");
  options_.SetZipPassword("pa55word");
  TAttachmentRequest request;
  request.logFileName = "Program.elf";
  const TPreparedAttachments prepared = PrepareAttachments(options_, stamps_, request);

  EXPECT_THAT(withoutDates(zipEntries(prepared.ArchivePath(), "pa55word")),
              ElementsAre(entry("Program.elf", true, "secret log")));
  // Reading without the password fails in Python, so zipEntries returns an empty list.
  EXPECT_THAT(zipEntries(prepared.ArchivePath()), ElementsAre()) << "read without password";
  EXPECT_THAT(zipEntries(prepared.ArchivePath(), "wrong"), ElementsAre());
}

TEST_F(PrepareAttachmentsTest, NothingToSendLeavesNoArchiveNotEvenAnOldOne) {
  temp_.write("BugReport.zip", "an earlier delivery's archive");
  TAttachmentRequest request;
  request.logFileName = "Program.elf";  // no log copy was written
  // The old archive is removed even though nothing new replaces it.
  const TPreparedAttachments prepared = PrepareAttachments(options_, stamps_, request);
  ASSERT_EQ(prepared.Files().size(), 1U);
  EXPECT_EQ(prepared.Files()[0].path, archiveTempPath());
  EXPECT_FALSE(std::filesystem::exists(prepared.Files()[0].path));
}

TEST_F(PrepareAttachmentsTest, TheArchiveGoesWithTheLastOwner) {
  temp_.write("Program.elf", "log copy");
  TAttachmentRequest request;
  request.logFileName = "Program.elf";
  const std::string archive = archiveTempPath();
  {
    TPreparedAttachments first = PrepareAttachments(options_, stamps_, request);
    // Assigning over first must not delete the archive the new list points to, since both use the
    // same path.
    first = PrepareAttachments(options_, stamps_, request);
    EXPECT_TRUE(std::filesystem::exists(archive)) << "a newer list keeps its archive";
    // After the move, only moved owns the archive, so the archive is deleted when moved leaves the
    // scope.
    const TPreparedAttachments moved = std::move(first);
  }
  EXPECT_FALSE(std::filesystem::exists(archive));
}

TEST(ZipWriter, AFileThatCannotBeReadIsLeftOutAndTheArchiveStaysUsable) {
  const zltest::ScopedTempFolder temp("zl_zip");
  // The length 10 keeps the embedded NUL, which a plain C string would cut off.
  const auto file = temp.write("data.bin", std::string("\0\x01\xff binary", 10));
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(50);
  std::filesystem::last_write_time(file, when);
  const std::string archive = (temp / "out.zip").string();
  {
    TZipWriter writer(archive, "");
    ASSERT_TRUE(writer.IsOpen());
    // The folder and the missing file are both refused, and the archive is still written with its
    // one readable entry.
    EXPECT_FALSE(writer.AddFile(temp.path().string(), "folder"));
    EXPECT_FALSE(writer.AddFile((temp / "missing").string(), "missing"));
    EXPECT_TRUE(writer.AddFile(file.string(), "inside/data.bin"));
  }
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[16];
  // The stamp stops at minutes, so the two-second step of the stored time cannot cause a mismatch.
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M", &local);
  const std::vector<std::string> entries = zipEntries(archive);
  ASSERT_EQ(entries.size(), 1U);
  // DOS times count seconds in twos.
  EXPECT_THAT(entries[0], ::testing::StartsWith("inside/data.bin\t8\t0\t" + std::string(stamp)));
  EXPECT_THAT(entries[0], ::testing::EndsWith(hex(std::string("\0\x01\xff binary", 10))));
}

TEST(ZipWriter, AnArchiveThatCannotBeCreatedRefusesFiles) {
  const zltest::ScopedTempFolder temp("zl_zip");
  const auto file = temp.write("a.txt", "a");
  // The folder does not exist, so the writer never opens and refuses every file afterwards.
  TZipWriter writer((temp / "no/such/folder/out.zip").string(), "");
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.AddFile(file.string(), "a.txt"));
}

}  // namespace
}  // namespace zentralog
