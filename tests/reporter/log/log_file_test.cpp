// The log file: loading, items of an entry, adding, saving, the duplicate check and paths.
#include "reporter/log/log_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reporter/config/user_folders.h"
#include "reporter/log/current_log.h"
#include "reporter/log/log_text.h"
#include "reporter/log/usable_path.h"
#include "tests/support/scoped_file_size_limit.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A report as the section formatter lays it out, with an exception section whose item 2.7
// is `id`.
std::string report(const std::string& id, const std::string& version = "1.0.0.0") {
  return "ZentraLog 6.0.6\r\n"
         "\r\n"
         "Application:\r\n"
         "----------------------------\r\n"
         "  1.1 Start Date    : Tue, 8 Dec 2026 11:20:27 +0100\r\n"
         "  1.3 Version Number: " +
         version +
         "\r\n"
         "\r\n"
         "Exception:\r\n"
         "------------------\r\n"
         "  2.6 Message: one:_a\r\n"
         "               .\r\n"
         "               three\r\n"
         "  2.7 ID     : " +
         id +
         "\r\n"
         "  2.8 Count  : 1\r\n"
         "  2.9 Status : New\r\n"
         "\r\n"
         "Call Stack Information:\r\n"
         "---------\r\n"
         "|Address|\r\n"
         "---------\r\n";
}

// The form an entry has once loaded from a file: its last line break and three more.
std::string loaded(const std::string& text) {
  return text.substr(0, text.size() - 2) + "\r\n\r\n\r\n";
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SplitLogEntries, Framing) {
  const std::string a = report("AAAA");
  const std::string b = report("BBBB");
  const std::string aLf = "ZentraLog 6.0.6\n\nX:\n--\n|a|\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"entries with three empty lines",
       a + "\r\n\r\n\r\n" + b + "\r\n\r\n\r\n",
       {loaded(a), loaded(b)}},
      {"last entry ends with one line break", a + "\r\n\r\n\r\n" + b, {loaded(a), loaded(b)}},
      {"last entry ends with three line breaks",
       a + "\r\n\r\n\r\n" + b + "\r\n\r\n",
       {loaded(a), loaded(b)}},
      {"LF-only line breaks",
       aLf + "\n\n\n" + aLf,
       {"ZentraLog 6.0.6\r\n\r\nX:\r\n--\r\n|a|\r\n\r\n\r\n",
        "ZentraLog 6.0.6\r\n\r\nX:\r\n--\r\n|a|\r\n\r\n\r\n"}},
      {"CR-only line breaks", "X:\r--\r|a|\r", {"X:\r\n--\r\n|a|\r\n\r\n\r\n"}},
      {"a block without a table is dropped",
       "some notes\r\n----\r\nno table\r\n\r\n\r\n\r\n" + b,
       {loaded(b)}},
      {"a run of line breaks at the start is skipped", "\r\n\r\n\r\n\r\n" + a, {loaded(a)}},
      {"five bytes or less", "-\r\n|", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitLogEntries(c.text), c.expected);
  }
}

TEST(LogItems, ReadDecodesStoredValues) {
  const std::string entry = report("1A2B");
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"1.3", "1.0.0.0"}, {"2.6", "one: a\r\n \r\nthree"},
      {"2.7", "1A2B"},    {"2.8", "1"},
      {"2.9", "New"},     {"2.1", ""},
      {"2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(readItemValue(entry, c.key), c.expected);
  }
}

TEST(LogItems, MultiLineValueRoundTrip) {
  EXPECT_EQ(encodeItemValue("one: a\r\n\r\nthree"), "one:_a\r\n .\r\n three");
  EXPECT_EQ(encodeItemValue("a: b"), "a: b");
  EXPECT_EQ(encodeItemValue("a: b\r\n"), "a:_b");
  EXPECT_EQ(encodeItemValue("a\r\n\r\n"), "a\r\n .");
  // A lone LF or CR breaks the line as CR LF does.
  EXPECT_EQ(encodeItemValue("one\ntwo"), "one\r\n two");
  EXPECT_EQ(encodeItemValue("one\rtwo: x\n\nend\n"), "one\r\n two:_x\r\n .\r\n end");
  // Dots that are content, not the mark of a blank line, survive.
  std::string entry = report("1A2B");
  ASSERT_TRUE(writeItemValue(entry, "2.6", "v. 2.\r\n.NET\r\n   \r\nend.", "Message"));
  EXPECT_EQ(readItemValue(entry, "2.6"), "v. 2.\r\n.NET\r\n \r\nend.");
  EXPECT_EQ(readItemValue(entry, "2.7"), "1A2B");
  std::string bare = report("1A2B");
  ASSERT_TRUE(writeItemValue(bare, "2.6", "one\ntwo", "Message"));
  EXPECT_EQ(readItemValue(bare, "2.6"), "one\r\ntwo");
  EXPECT_NE(entry.find("  2.6 Message: v. 2.\r\n               .NET\r\n               .\r\n"),
            std::string::npos);
}

TEST(LogItems, WriteAbsentItemAtTheEndOfItsSection) {
  std::string entry = report("1A2B");
  ASSERT_TRUE(writeItemValue(entry, "2.10", "checked", "Note"));
  EXPECT_NE(entry.find("  2.9 Status : New\r\n  2.10 Note  : checked\r\n\r\nCall Stack"),
            std::string::npos);
  EXPECT_EQ(readItemValue(entry, "2.10"), "checked");
  ASSERT_TRUE(writeItemValue(entry, "1.2", "Program", "Name/Description"));
  EXPECT_NE(entry.find("  1.3 Version Number: 1.0.0.0\r\n  1.2 Name/Description: Program\r\n"),
            std::string::npos);

  const std::string before = entry;
  EXPECT_FALSE(writeItemValue(entry, "9.1", "x", "None"));
  EXPECT_FALSE(writeItemValue(entry, "21", "x", "No dot"));
  EXPECT_EQ(entry, before);
}

TEST(LogItems, FindComparesTheBeginningOfTheStoredValue) {
  const std::string entry = report("1A2B");
  EXPECT_TRUE(itemValueStartsWith(entry, "2.7", "1A2B"));
  EXPECT_TRUE(itemValueStartsWith(entry, "2.7", "1A"));
  EXPECT_FALSE(itemValueStartsWith(entry, "2.7", "1A2C"));
  EXPECT_TRUE(itemValueStartsWith(entry, "2.6", "one: a\r\n\r\nthr"));
  EXPECT_FALSE(itemValueStartsWith(entry, "2.6", "one: a\r\nthree"));
  EXPECT_FALSE(itemValueStartsWith(entry, "2.5", ""));
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    path_ = (root_ / "program.elf").string();
  }
  void TearDown() override { freeCurrentLog(); }

  // A log file holding entries with the given identities.
  void writeLog(std::initializer_list<std::string> ids) {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    for (const std::string& id : ids) {
      log.AddEntry(report(id), -1);
    }
    ASSERT_TRUE(log.StoreLog()) << log.lastError();
  }

  std::vector<std::string> idsInFile() {
    TLogFile log;
    EXPECT_TRUE(log.OpenLog(path_, true)) << log.lastError();
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < log.count(); ++i) {
      ids.push_back(log.GetField("2.7", static_cast<int>(i)));
    }
    return ids;
  }

  zltest::ScopedTempFolder root_{"log_file"};
  std::string path_;
};

TEST_F(LogFileTest, StoreWritesEntriesWithThreeEmptyLines) {
  writeLog({"AAAA", "BBBB"});
  const std::string a = report("AAAA");
  const std::string b = report("BBBB");
  // The first entry was added in memory with its own line end plus three, the file ends
  // with the last entry's line end and three empty lines.
  EXPECT_EQ(readFile(path_), a + "\r\n\r\n\r\n\r\n" + b + "\r\n\r\n\r\n");
  EXPECT_THAT(idsInFile(), ElementsAre("AAAA", "BBBB"));

  // Loading and saving again keeps the file as it is.
  {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    const std::string before = readFile(path_);
    ASSERT_TRUE(log.StoreLog());
    EXPECT_EQ(readFile(path_).size(), before.size() - 2);
  }
  EXPECT_THAT(idsInFile(), ElementsAre("AAAA", "BBBB"));
}

TEST_F(LogFileTest, AddEntryKeepsTheLimit) {
  struct Case {
    int limit;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {3, {"2", "3", "N"}},      {1, {"N"}},  {-1, {"1", "2", "3", "N"}},
      {5, {"1", "2", "3", "N"}}, {-7, {"N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    TLogFile log;
    for (const char* id : {"1", "2", "3"}) {
      log.AddEntry(report(id), -1);
    }
    log.AddEntry(report("N"), c.limit);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < log.count(); ++i) {
      ids.push_back(log.GetField("2.7", static_cast<int>(i)));
    }
    EXPECT_EQ(ids, c.expected);
  }
}

TEST_F(LogFileTest, DroppedBlocksAreGoneAfterTheNextSave) {
  writeFile(path_, "notes without a table\r\n\r\n\r\n\r\n" + report("AAAA"));
  TLogFile log;
  ASSERT_TRUE(log.OpenLog(path_, false));
  ASSERT_EQ(log.count(), 1U);
  ASSERT_TRUE(log.StoreLog());
  EXPECT_EQ(readFile(path_).find("notes"), std::string::npos);
}

TEST_F(LogFileTest, DuplicateRaisesTheCountOfItsEntry) {
  writeLog({"E1", "E2", "E3", "E4", "E5", "E6", "E7"});
  const std::string entryBefore = [&] {
    TLogFile log;
    log.OpenLog(path_, true);
    return log.entry(4);
  }();

  const DuplicateCheckResult result = checkDuplicateInLog(path_, "E5", /*countIt=*/true);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.duplicate);

  TLogFile log;
  ASSERT_TRUE(log.OpenLog(path_, true));
  ASSERT_EQ(log.count(), 7U);
  EXPECT_EQ(log.GetField("2.8", 4), "2");
  std::string expected = entryBefore;
  expected.replace(expected.find("Count  : 1"), 10, "Count  : 2");
  EXPECT_EQ(log.entry(4), expected);
  EXPECT_EQ(log.GetField("2.8", 3), "1");

  EXPECT_TRUE(checkDuplicateInLog(path_, "E5", true).ok);
  TLogFile again;
  ASSERT_TRUE(again.OpenLog(path_, true));
  EXPECT_EQ(again.GetField("2.8", 4), "3");
  EXPECT_EQ(again.count(), 7U);
}

TEST_F(LogFileTest, DuplicateCheckVariants) {
  writeLog({"E1", "E1", "E2"});
  // The newest matching entry counts; a count that is not a number counts as 1.
  {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    ASSERT_TRUE(log.SetField("2.8", "many", 1, "Count"));
    ASSERT_TRUE(log.StoreLog());
  }
  EXPECT_TRUE(checkDuplicateInLog(path_, "E1", true).duplicate);
  TLogFile log;
  ASSERT_TRUE(log.OpenLog(path_, true));
  EXPECT_EQ(log.GetField("2.8", 0), "1");
  EXPECT_EQ(log.GetField("2.8", 1), "2");
  const std::string before = readFile(path_);
  EXPECT_FALSE(checkDuplicateInLog(path_, "FFFF", true).duplicate);
  EXPECT_TRUE(checkDuplicateInLog(path_, "E2", false).duplicate);
  EXPECT_EQ(readFile(path_), before);
}

TEST_F(LogFileTest, WriteReportAppendsUnlessDuplicate) {
  LogWriteRequest request;
  request.path = path_;
  const std::string first = report("AAAA");
  request.report = first;
  request.limit = 2;
  ASSERT_TRUE(writeReportToLog(request).ok);
  const std::string second = report("BBBB");
  request.report = second;
  request.keepEntireLog = true;
  const LogWriteResult result = writeReportToLog(request);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.entireLog, loaded(first) + "\r\n" + second + "\r\n\r\n\r\n\r\n");
  request.duplicate = true;
  ASSERT_TRUE(writeReportToLog(request).ok);
  EXPECT_THAT(idsInFile(), ElementsAre("AAAA", "BBBB"));
  request.duplicate = false;
  const std::string third = report("CCCC");
  request.report = third;
  ASSERT_TRUE(writeReportToLog(request).ok);
  EXPECT_THAT(idsInFile(), ElementsAre("BBBB", "CCCC"));
}

TEST_F(LogFileTest, StoreFailures) {
  // A read-only log is never written.
  writeLog({"AAAA"});
  TLogFile readOnly;
  ASSERT_TRUE(readOnly.OpenLog(path_, true));
  readOnly.AddEntry(report("BBBB"), -1);
  EXPECT_FALSE(readOnly.StoreLog());
  EXPECT_THAT(idsInFile(), ElementsAre("AAAA"));

  TLogFile unnamed;
  ASSERT_TRUE(unnamed.OpenLog("", false));
  unnamed.AddEntry(report("EEEE"), -1);
  EXPECT_FALSE(unnamed.StoreLog());
}

TEST_F(LogFileTest, OnlyRegularFilesAreLogs) {
  const std::string fifo = (root_ / "fifo.elf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const bool readOnly : {true, false}) {
    TLogFile log;
    EXPECT_FALSE(log.OpenLog(fifo, readOnly));
    EXPECT_THAT(log.lastError(), ::testing::HasSubstr("not a regular file"));
  }
  TLogFile device;
  EXPECT_FALSE(device.openExactly("/dev/zero", true));
  EXPECT_EQ(device.count(), 0U);
}

TEST_F(LogFileTest, FailedWriteKeepsTheEntriesAndCanBeRetried) {
  writeLog({"AAAA"});
  const std::string before = readFile(path_);
  {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    log.AddEntry(report("BBBB"), -1);
    {
      const zltest::ScopedFileSizeLimit limit(before.size() + 100);
      EXPECT_FALSE(log.StoreLog());
    }
    EXPECT_THAT(log.lastError(), ::testing::HasSubstr("cannot write log file"));
    EXPECT_EQ(log.count(), 2U);
    EXPECT_EQ(readFile(path_), before) << "the failed save left the old text as it was";
    ASSERT_TRUE(log.StoreLog()) << log.lastError();
    EXPECT_EQ(readFile(path_), before + report("BBBB") + "\r\n\r\n\r\n");
  }

  // The pipeline's retry: a failed attempt leaves no trace in the next one.
  LogWriteRequest request;
  request.path = path_;
  const std::string third = report("CCCC");
  request.report = third;
  {
    const zltest::ScopedFileSizeLimit limit(10);
    const LogWriteResult failed = writeReportToLog(request);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
  }
  EXPECT_TRUE(writeReportToLog(request).ok);
  EXPECT_THAT(idsInFile(), ElementsAre("AAAA", "BBBB", "CCCC"));
}

TEST_F(LogFileTest, WriterHoldsTheLogUntilFreed) {
  constexpr std::chrono::milliseconds kShortWait{50};
  {
    TLogFile writer;
    ASSERT_TRUE(writer.OpenLog(path_, false));
    writer.AddEntry(report("AAAA"), -1);
    ASSERT_TRUE(writer.StoreLog());
    for (const bool readOnly : {true, false}) {
      TLogFile other(kShortWait);
      EXPECT_FALSE(other.OpenLog(path_, readOnly));
      EXPECT_THAT(other.lastError(), ::testing::HasSubstr("locked"));
    }
  }
  // A reader lets writers in once it has read the file.
  TLogFile reader(kShortWait);
  ASSERT_TRUE(reader.OpenLog(path_, true)) << reader.lastError();
  EXPECT_EQ(reader.count(), 1U);
  TLogFile writer(kShortWait);
  EXPECT_TRUE(writer.OpenLog(path_, false)) << writer.lastError();
}

TEST_F(LogFileTest, WriterThatStoresNothingLeavesNoFile) {
  {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    EXPECT_TRUE(fs::exists(path_));
  }
  EXPECT_FALSE(fs::exists(path_));
  // Nor does a duplicate check without a log.
  EXPECT_FALSE(checkDuplicateInLog(path_, "AAAA", true).duplicate);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LogFileTest, TooLargeLogIsSetAsideAndANewOneStarted) {
  writeLog({"AAAA"});
  fs::resize_file(path_, TLogFile::kLargestLoadedLog + 1);
  TLogFile reader;
  EXPECT_FALSE(reader.OpenLog(path_, true));
  EXPECT_THAT(reader.lastError(), ::testing::HasSubstr("too large"));

  LogWriteRequest request;
  request.path = path_;
  const std::string text = report("BBBB");
  request.report = text;
  ASSERT_TRUE(writeReportToLog(request).ok);
  EXPECT_THAT(idsInFile(), ElementsAre("BBBB"));
  std::vector<fs::path> aside;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_.path())) {
    if (entry.path().filename().string().starts_with("program-too-large-")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(aside[0].extension(), ".elf");
  EXPECT_EQ(fs::file_size(aside[0]), TLogFile::kLargestLoadedLog + 1);
}

TEST_F(LogFileTest, UnusablePathFallsBackToTheStateFolder) {
  const std::string missing = (root_ / "no-such-folder" / "app.elf").string();
  const std::string fallback =
      (root_ / "state" / "ZentraLog" / fs::path(program_invocation_name).stem() / "app.elf")
          .string();
  EXPECT_EQ(UsablePath(missing, true, false), fallback);
  EXPECT_FALSE(fs::exists(fallback)) << "the trial file is removed again";
  EXPECT_EQ(UsablePath(missing, false, false),
            (root_ / "state" / "ZentraLog" / "app.elf").string());
  // Read-only use needs an existing file: neither exists, so the path stays.
  EXPECT_EQ(UsablePath(missing, true, true), missing);
  EXPECT_EQ(UsablePath(path_, true, false), path_);
  EXPECT_FALSE(fs::exists(path_));

  TLogFile log;
  ASSERT_TRUE(log.OpenLog(missing, false));
  EXPECT_EQ(log.path(), fallback);
}

// The default log lies in the state folder, which a fresh account does not have yet: the
// first log goes to the same file as every later one, not to the program subfolder.
TEST_F(LogFileTest, DefaultFolderIsCreatedBeforeThePathIsJudged) {
  const std::string named = (fs::path(logFolder()) / "app.elf").string();
  ASSERT_FALSE(fs::exists(logFolder()));
  EXPECT_EQ(UsablePath(named, true, false), named);
  EXPECT_TRUE(fs::is_directory(logFolder()));
  EXPECT_EQ(UsablePath(named, true, false), named);
}

TEST_F(LogFileTest, CurrentLogIsKeptForTheSamePath) {
  std::string error;
  TLogFile* first = openCurrentLog(path_, error);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(openCurrentLog(path_, error), first);
  TLogFile* other = openCurrentLog((root_ / "b.elf").string(), error);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->path(), (root_ / "b.elf").string());
}

TEST_F(LogFileTest, DiscardLogOfOtherVersion) {
  writeLog({"AAAA"});
  {
    TLogFile log;
    ASSERT_TRUE(log.OpenLog(path_, false));
    log.AddEntry(report("BBBB", "2.0.0.0"), -1);
    ASSERT_TRUE(log.StoreLog());
  }
  EXPECT_FALSE(DiscardLogOfOtherVersion(path_, "2.0.0.0"));
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_TRUE(DiscardLogOfOtherVersion(path_, "1.0.0.0"));
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(DiscardLogOfOtherVersion(path_, "1.0.0.0"));
}

TEST_F(LogFileTest, FieldsOutOfRange) {
  writeLog({"AAAA"});
  TLogFile log;
  ASSERT_TRUE(log.OpenLog(path_, false));
  EXPECT_EQ(log.GetField("2.7", 1), "");
  EXPECT_EQ(log.GetField("2.7", -1), "");
  EXPECT_FALSE(log.SetField("2.7", "x", 1, "ID"));
  const std::string_view keys[] = {"2.7", "2.9"};
  const std::string_view values[] = {"AAAA", "New"};
  EXPECT_EQ(log.FindEntry(keys, values), 0);
  EXPECT_EQ(log.FindEntry(keys, std::span(values, 1)), -1);
}

}  // namespace
}  // namespace zentralog
