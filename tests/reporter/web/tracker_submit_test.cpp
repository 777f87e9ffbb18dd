/*
 * Runs each tracker submitter end to end against a fake tracker script. The script plays one
 * scenario and writes what it changed to outcome.txt. Each case builds a TTrackerEntry and gives
 * the submitter a factory whose THTTPConnection objects report to a recording progress sink. The
 * test then checks the returned TTrackerResult, the outcome lines, and the first and last progress
 * texts. A new report creates an issue carrying the archive, and a count below 9999 is raised by
 * one. A count of 9999 leaves the tracker unchanged, while a closed bug or a wrong password gives
 * its own result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "reporter/web/bugzilla_send_report.h"
#include "reporter/web/fogbugz_send_report.h"
#include "reporter/web/http_connection.h"
#include "reporter/web/mantis_send_report.h"
#include "reporter/web/url_parts.h"
#include "tests/reporter/web/web_peers.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Keeps every progress text and position in order so they can be checked afterwards. The other
// callbacks do nothing.
class RecordingProgress final : public TSendProgress {
 public:
  void ShowSendProgress(bool /*topMost*/) override {}
  void SetProgressText(std::string_view text) override { texts.emplace_back(text); }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  void CloseProgress() override {}

  std::vector<std::string> texts;
  std::vector<int> positions;
};

// Any kind other than mantis or bugzilla falls through to the FogBugz submitter.
std::unique_ptr<THTTPSendReport> submitterFor(const std::string& kind,
                                              TConnectionFactory connectionClass) {
  if (kind == "mantis")
    return std::make_unique<THTTPMantisSendReport>(connectionClass);
  if (kind == "bugzilla")
    return std::make_unique<THTTPBugzillaSendReport>(connectionClass);
  return std::make_unique<THTTPFogBugzSendReport>(connectionClass);
}

// If outcome.txt is missing, getline fails at once and the list is empty. That is what the cases
// that must leave the tracker unchanged expect.
std::vector<std::string> outcomeLines(const std::filesystem::path& folder) {
  std::ifstream in(folder / "outcome.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

struct TrackerCase {
  std::string kind;
  std::string scenario;
  std::string password;
  TTrackerResult result;
  // With "<file>" for the archive's name, size and entries.
  std::vector<std::string> outcome;
};

class TrackerSubmit : public ::testing::TestWithParam<TrackerCase> {
 protected:
  // The archive is written by a Python child before each test, so its byte size is only known at
  // run time.
  void SetUp() override { zltest::writeZipArchive(archive_, {{"bug report.txt", "the report"}}); }

  TTrackerResult submit(std::uint16_t port, const std::string& password) {
    TTrackerEntry entry;
    entry.version = "1.0";
    entry.className = "EAccessViolation";
    entry.message = "Access violation at address 0.";
    entry.identity = "3F2A";
    entry.address = BuildUrl("http://127.0.0.1/tracker", "", "", port);
    entry.user = "ana";
    entry.password = password;
    entry.project = "Quality Lab";
    entry.category = "Crash";
    entry.assignTo = "ana@lab";
    entry.file = archive_.string();
    // Only FogBugz is given an account field.
    entry.accountField = GetParam().kind == "fogbugz" ? "ID=acct-9" : "";
    // The factory captures this, so every connection reports to progress_. The second lambda turns
    // each text index into its decimal string, which is why progress texts are compared as numbers
    // in text form.
    const TConnectionFactory connectionClass = [this](std::string_view address,
                                                      std::string_view proxy) {
      return std::unique_ptr<THTTPConnectionBase>(OpenConnection<THTTPConnection>(
          address, proxy, progress_, [](std::size_t index) { return std::to_string(index); }));
    };
    THTTPResponse response;
    return submitterFor(GetParam().kind, connectionClass)->Send(entry, response);
  }

  // This is the expected form of the archive in the outcome lines: the archive name, its size in
  // bytes, then the names of its entries.
  std::string archiveDescription() const {
    return "BugReport.zip " + std::to_string(std::filesystem::file_size(archive_)) +
           " bug report.txt";
  }

  zltest::ScopedTempFolder folder_{"tracker"};
  std::filesystem::path archive_ = folder_ / "BugReport.zip";
  RecordingProgress progress_;
};

TEST_P(TrackerSubmit, FilesOrCountsTheErrorThroughTheTrackerForms) {
  const TrackerCase& c = GetParam();
  const zltest::PeerProcess tracker({"/usr/bin/python3", FAKE_TRACKER_SCRIPT, c.kind,
                                     folder_.path().string(), "ana", "pw", "Quality Lab", "Crash",
                                     c.scenario});
  EXPECT_EQ(submit(tracker.port(), c.password), c.result);
  std::vector<std::string> expected;
  for (std::string line : c.outcome) {
    if (const std::size_t at = line.find("<file>"); at != std::string::npos) {
      line.replace(at, 6, archiveDescription());
    }
    expected.push_back(line);
  }
  // An empty expected list means the tracker must record no change, as in the 9999, closed and
  // wrong-password cases.
  EXPECT_THAT(outcomeLines(folder_.path()), ElementsAreArray(expected));
  // Connecting, connected, ..., disconnecting, disconnected.
  ASSERT_GE(progress_.texts.size(), 4U);
  // Through the index lambda, the first text is index 114 and the last is index 122.
  EXPECT_EQ(progress_.texts.front(), "114");
  EXPECT_EQ(progress_.texts.back(), "122");
}

// A new report's summary is built from the version, a count of 1, the class name and the identity.
const std::string kSummary = "[v1.0 - 1]: EAccessViolation (3F2A)";
const std::string kMessage = "Access violation at address 0.";

// count:41 becomes 42 and count:7 becomes 8, so the stored count is raised by one. count:9999 is
// at the limit and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Trackers, TrackerSubmit,
    ::testing::Values(
        TrackerCase{
            "mantis", "new", "pw", trSuccess, {"created " + kSummary + "|" + kMessage + "|<file>"}},
        TrackerCase{"mantis",
                    "count:41",
                    "pw",
                    trSuccess,
                    {"updated [v1.0 - 42]: EAccessViolation (3F2A)|First seen on Monday & kept"}},
        TrackerCase{"mantis", "count:9999", "pw", trSuccess, {}},
        TrackerCase{"mantis", "closed", "pw", trBugClosed, {}},
        TrackerCase{"mantis", "new", "wrong", trInvalidLogin, {}},
        TrackerCase{"bugzilla",
                    "new",
                    "pw",
                    trSuccess,
                    {"created " + kSummary + "|" + kMessage + "|-", "attached <file>"}},
        TrackerCase{"bugzilla",
                    "count:7",
                    "pw",
                    trSuccess,
                    {"updated [v1.0 - 8]: EAccessViolation (3F2A)|-"}},
        TrackerCase{"bugzilla", "count:9999", "pw", trSuccess, {}},
        TrackerCase{"bugzilla", "closed", "pw", trBugClosed, {}},
        TrackerCase{"bugzilla", "new", "wrong", trInvalidLogin, {}},
        TrackerCase{"fogbugz",
                    "new",
                    "pw",
                    trSuccess,
                    {"created " + kSummary + "|" + kMessage + "|<file>"}},
        TrackerCase{"fogbugz",
                    "count:3",
                    "pw",
                    trSuccess,
                    {"updated [v1.0 - 4]: EAccessViolation (3F2A)|-"}},
        TrackerCase{"fogbugz", "count:9999", "pw", trSuccess, {}},
        TrackerCase{"fogbugz", "closed", "pw", trBugClosed, {}},
        TrackerCase{"fogbugz", "new", "wrong", trInvalidLogin, {}}),
    [](const ::testing::TestParamInfo<TrackerCase>& info) {
      // Characters that are not letters or digits, such as the colon in count:41, become '_'
      // because gtest parameter names may hold only letters, digits and underscores.
      std::string name = info.param.kind + "_" + info.param.scenario + "_" + info.param.password;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace zentralog
