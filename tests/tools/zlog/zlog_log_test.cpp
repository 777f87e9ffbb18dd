// zlog log: entries, items and counts of log files, damaged and foreign ones included.
#include "zlog_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/file_stream_text.h"
#include "tests/support/scoped_temp_folder.h"

namespace zlog {
namespace {

namespace fs = std::filesystem;

// The XML copy's Log element of entry(id), indented as the document holds it.
std::string entryXml(const std::string& id) {
  // The CR LF pairs inside the message value are written as &#013;&#010;.
  return "  <Log Version=\"6.0.6\">\r\n"
         "    <General>\r\n"
         "      <Group ID=\"2\" Label=\"Exception\">\r\n"
         "        <Line ID=\"2.6\" Label=\"Message\" Value=\"one: "
         "a&#013;&#010;&#013;&#010;three\"/>\r\n"
         "        <Line ID=\"2.7\" Label=\"ID\" Value=\"" +
         id +
         "\"/>\r\n"
         "      </Group>\r\n"
         "    </General>\r\n"
         "    <CallStack/>\r\n    <Modules/>\r\n    <Processes/>\r\n    <Assembler/>\r\n"
         "    <CPU/>\r\n"
         "  </Log>\r\n";
}

std::string entry(const std::string& id) {
  // The message runs over three lines. As the field case below expects, "one:_a" reads back as
  // "one: a" and the "." line as a single space.
  return "ZentraLog 6.0.6\r\n\r\n"
         "Exception:\r\n"
         "---------------------\r\n"
         "  2.6 Message: one:_a\r\n"
         "               .\r\n"
         "               three\r\n"
         "  2.7 ID     : " +
         id +
         "\r\n"
         "\r\n"
         "Call Stack Information:\r\n"
         "---------\r\n"
         "|Address|\r\n"
         "---------\r\n";
}

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Both streams are temporary files, read back and closed once logCommand returns.
Result run(std::vector<std::string> words) {
  std::vector<char*> args;
  for (std::string& word : words) {
    args.push_back(word.data());
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = logCommand(args, out, err);
  return {code, zltest::readAndClose(out), zltest::readAndClose(err)};
}

class ZlogLog : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = (root_ / "prog.elf").string();
    // Two entries with a stray line between them that must not count as a third.
    std::ofstream(log_, std::ios::binary)
        << entry("AAAA") << "\r\n\r\n\r\nnot an entry\r\n\r\n\r\n\r\n"
        << entry("BBBB");
  }

  zltest::ScopedTempFolder root_{"zlog_log"};
  std::string log_;
};

TEST_F(ZlogLog, Commands) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // Entries are numbered from 1, so 0, 3 and x fail. A missing item prints an empty line, while a
  // group id such as "2" or an empty id fails. show turns CRLF into LF, --last equals the last
  // entry, and xml wraps all entries in <Doc> with no line end after </Doc>. --password needs a
  // value, and a directory, a missing file, a missing argument or an unknown action fail.
  const Case cases[] = {
      {{"count", log_}, 0, "2\n"},
      {{"field", log_, "2", "2.7"}, 0, "BBBB\n"},
      {{"field", log_, "1", "2.6"}, 0, "one: a\n \nthree\n"},
      {{"field", log_, "1", "9.9"}, 0, "\n"},
      {{"show", log_, "1"},
       0,
       "ZentraLog 6.0.6\n\nException:\n---------------------\n  2.6 Message: one:_a\n"
       "               .\n               three\n  2.7 ID     : AAAA\n\nCall Stack "
       "Information:\n---------\n|Address|\n---------\n\n\n"},
      {{"show", log_, "--last"}, 0, run({"show", log_, "2"}).out},
      {{"show", log_, "3"}, 1, ""},
      {{"field", log_, "1", ""}, 1, ""},
      {{"field", log_, "1", "2"}, 1, ""},
      {{"count", root_.path().string()}, 1, ""},
      {{"field", log_, "0", "2.7"}, 1, ""},
      {{"field", log_, "x", "2.7"}, 1, ""},
      {{"count", (root_ / "missing.elf").string()}, 1, ""},
      {{"count"}, 1, ""},
      {{"list", log_}, 1, ""},
      {{"field", log_, "1"}, 1, ""},
      {{"xml", log_}, 0, "<Doc>\r\n" + entryXml("AAAA") + entryXml("BBBB") + "</Doc>"},
      {{"xml", log_, "--password", "x"}, 0, run({"xml", log_}).out},
      {{"xml", log_, "--password"}, 1, ""},
      {{"xml", root_.path().string()}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result result = run(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, c.out);
    // stderr must be empty exactly when the command succeeds.
    EXPECT_EQ(result.err.empty(), c.code == 0) << result.err;
  }
  // With no entry number, show prints every entry and skips the stray line.
  const Result all = run({"show", log_});
  EXPECT_EQ(all.out.find("not an entry"), std::string::npos);
  EXPECT_NE(all.out.find("AAAA"), std::string::npos);
  EXPECT_NE(all.out.find("BBBB"), std::string::npos);
}

TEST_F(ZlogLog, ForeignAndDamagedFiles) {
  const std::string foreign = (root_ / "foreign.bin").string();
  std::string bytes;
  for (int i = 0; i < 4096; ++i) {
    // (i * 7919) % 256 fills the file with varied bytes; for example i = 1 gives 239.
    bytes += static_cast<char>((i * 7919) % 256);
  }
  std::ofstream(foreign, std::ios::binary) << bytes;
  for (const char* action : {"count", "show"}) {
    SCOPED_TRACE(action);
    const Result result = run({action, foreign});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, ::testing::HasSubstr("not a log file"));
  }
  // An empty file is an empty log.
  const std::string empty = (root_ / "empty.elf").string();
  std::ofstream(empty, std::ios::binary).flush();
  EXPECT_EQ(run({"count", empty}).out, "0\n");

  // A FIFO is never opened for reading, which would wait for a writer.
  const std::string fifo = (root_ / "fifo.elf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THAT(run({"count", fifo}).err, ::testing::HasSubstr("not a regular file"));

  // An entry cut in the middle of its last item still counts when its table is there.
  const std::string cut = (root_ / "cut.elf").string();
  const std::string whole = entry("CCCC");
  // Cutting 3 bytes removes the "-\r\n" that ends the last rule line.
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 3);
  EXPECT_EQ(run({"count", cut}).out, "1\n");
  EXPECT_EQ(run({"field", cut, "1", "2.7"}).out, "CCCC\n");
}

}  // namespace
}  // namespace zlog
