// The XML copy of a log, read back by Python's XML parser and checked field by field.
#include "reporter/attach/log_xml_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporter/attach/log_entry_sections.h"
#include "reporter/attach/temporary_files.h"
#include "reporter/log/log_file.h"
#include "reporter/support/whole_file.h"
#include "tests/reporter/attach/sample_log_report.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The document's elements as xml_elements.py prints them: "path [[name, value], ...]".
std::vector<std::string> parsedElements(const std::string& path) {
  // The trailing true matches the mergeErrorOutput switch named in writeAndRead, so anything the
  // script prints on failure comes back among the lines.
  const zltest::ChildRun run =
      zltest::runChild({{"python3", XML_ELEMENTS_SCRIPT, path}, {}, {}, {}, true});
  // A failed run still returns its lines, so the caller's comparison also fails and shows what the
  // script printed.
  EXPECT_TRUE(zltest::exitedWith(run, 0));
  return zltest::outputLines(run);
}

// Keeps the matching lines in their order. A prefix ending in a space, such as "Doc/Log ", matches
// only that element itself and not its children such as "Doc/Log/General".
std::vector<std::string> withPrefix(const std::vector<std::string>& lines,
                                    std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.starts_with(prefix)) {
      found.push_back(line);
    }
  }
  return found;
}

// A log holding `entries` (no file), exported to a file of the folder and parsed.
std::vector<std::string> exported(const std::vector<std::string>& entries,
                                  const std::string& password = "") {
  // The document is parsed before returning, so the file is read while this folder is still in
  // scope.
  const zltest::ScopedTempFolder temp("zl_xml");
  TLogFile log;
  EXPECT_TRUE(log.OpenLog("", /*readOnly=*/true));
  for (const std::string& entry : entries) {
    log.AddEntry(entry, -1);
  }
  // The password is set after the entries are added and before the export. The enciphered-name
  // test shows it decides whether stored unit names come out deciphered.
  log.setPassword(password);
  const std::string path = (temp / "Program.xml").string();
  EXPECT_TRUE(ExportLogXml(log, path));
  return parsedElements(path);
}

TEST(ExportLogXml, EverySectionOfAReportBecomesItsElements) {
  const std::vector<std::string> elements = exported({sampleLogReport()});

  // Exactly one Log element is expected, carrying only its Version attribute.
  EXPECT_THAT(withPrefix(elements, "Doc/Log "), ElementsAre(R"(Doc/Log [["Version", "6.0.6"]])"));
  // General: one group per section, items with their numbers, labels and values.
  EXPECT_THAT(elements,
              Contains(R"(Doc/Log/General/Group [["ID", "1"], ["Label", "Application"]])"));
  // The value joins the program's file name and its non-ASCII description, which must survive the
  // XML round trip unchanged.
  EXPECT_THAT(
      elements,
      Contains(R"(Doc/Log/General/Group/Line [["ID", "1.2"], ["Label", "Name/Description"], )"
               R"x(["Value", "especificacoes - (Especificações)"]])x"));
  // The CR LF inside the message is kept in the attribute. A final period appears that the
  // captured message in sampleLogReport does not have.
  EXPECT_THAT(elements,
              Contains(R"(Doc/Log/General/Group/Line [["ID", "2.6"], ["Label", "Message"], )"
                       R"(["Value", "Access violation: at address\r\n0000000000401A2B."]])"));
  // An item with no text still gets its element, with an empty Value.
  EXPECT_THAT(elements,
              Contains(R"(Doc/Log/General/Group/Line [["ID", "2.10"], ["Label", "Note"], )"
                       R"(["Value", ""]])"));
  // Counts only the Group elements themselves, thanks to the trailing space in the prefix.
  EXPECT_EQ(withPrefix(elements, "Doc/Log/General/Group ").size(), 7U);

  // Call stack: the exception thread with its rows, a running thread with a calling thread,
  // and the leak block read like a thread title.
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/CallStack/"),
      ElementsAre(
          R"(Doc/Log/CallStack/ExceptionThread [["ID", "100"], ["Priority", "0"], ["Class", ""], ["MainThread", "True"]])",
          R"(Doc/Log/CallStack/ExceptionThread/Line [["Address", "0000000000401A2B"], ["Module", "especificacoes"], ["Unit", "main.cpp"], ["Class", ""], ["Procedure", "TForm1.Fail"], ["Number", "12"], ["Offset", "3"]])",
          R"(Doc/Log/CallStack/ExceptionThread/Line [["Address", "0000000000401100"], ["Module", "especificacoes"], ["Unit", "main.cpp"], ["Class", ""], ["Procedure", "_Run"], ["Number", "40"], ["Offset", "3"]])",
          R"(Doc/Log/CallStack/RunningThread [["ID", "200"], ["Priority", "??"], ["Class", "TWorker"], ["MainThread", "False"]])",
          R"(Doc/Log/CallStack/RunningThread/Line [["Address", "0000000000402000"], ["Module", "especificacoes"], ["Unit", "worker.cpp"], ["Class", ""], ["Procedure", "Work"], ["Number", "7"], ["Offset", "3"]])",
          R"(Doc/Log/CallStack/RunningThread/CallingThread [["ID", "200"], ["Priority", "??"], ["Class", "TWorker"], ["MainThread", "False"]])",
          R"(Doc/Log/CallStack/RunningThread/CallingThread/Line [["Address", "0000000000402100"], ["Module", "especificacoes"], ["Unit", "worker.cpp"], ["Class", ""], ["Procedure", "Spawn"], ["Number", "3"], ["Offset", "3"]])",
          R"(Doc/Log/CallStack/RunningThread [["ID", "TDataRecord"], ["Priority", "48"], ["Class", "2"], ["MainThread", "False"]])",
          R"(Doc/Log/CallStack/RunningThread/Line [["Address", "0000000000403000"], ["Module", "especificacoes"], ["Unit", "data.cpp"], ["Class", ""], ["Procedure", "Alloc"], ["Number", "9"], ["Offset", "3"]])"));

  // The module's file path is split into Name, the file name part, and Path, its folder
  // "/opt/app".
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/Modules/"),
      ElementsAre(
          R"(Doc/Log/Modules/Module [["Handle", "0000000000400000"], ["Name", "especificacoes"], ["Description", "Especificações"], ["Version", "1.0.0.0"], ["Size", "1048576"], ["Modified", "2026-01-02 03:04:05"], ["Path", "/opt/app"]])"));
  // "/sbin/init" is split the same way into Name and Path. The sample's priority value 32 is
  // expected to read "Normal".
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/Processes/"),
      ElementsAre(
          R"(Doc/Log/Processes/Process [["ID", "1"], ["Name", "init"], ["Description", ""], ["Version", ""], ["Memory", "12288"], ["Priority", "Normal"], ["Threads", "1"], ["Path", "/sbin"]])"));
  // Text after ';' becomes the comment with its leading space kept. The command keeps the space
  // before the ';'. A line without ';' gets an empty comment, and the "; main.cpp" line has no
  // address or command.
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/Assembler/"),
      ElementsAre(
          R"(Doc/Log/Assembler/Line [["Address", ""], ["Command", ""], ["Comment", " main.cpp"]])",
          R"(Doc/Log/Assembler/Line [["Address", "0000000000401A2B"], ["Command", "mov eax, [rbx] "], ["Comment", " <-- EXCEPTION"]])",
          R"(Doc/Log/Assembler/Line [["Address", "0000000000401A2E"], ["Command", "ret"], ["Comment", ""]])"));

  // The processor: registers column by column, unknown ones left out; 16 stack and dump lines.
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/CPU/Registers"),
      ElementsAre(
          R"(Doc/Log/CPU/Registers [["RAX", "1122334455667788"], ["RBX", "0000000000000000"], ["RDX", "0000000000000000"], ["RSP", "000000007FFC0000"], ["RIP", "0000000000401A2B"], ["R12", "0000000000000000"], ["R13", "0000000000000000"], ["R14", "0000000000000000"], ["R15", "0000000000000000"], ["RBP", "0000000000000000"], ["RFL", "0000000000000246"]])"));
  // The sample holds 128 stack bytes and 256 memory bytes. At 8 bytes per stack line and 16 per
  // dump line, both give 16 lines.
  const auto stack = withPrefix(elements, "Doc/Log/CPU/Stack/Line");
  const auto dump = withPrefix(elements, "Doc/Log/CPU/MemoryDump/Line");
  ASSERT_EQ(stack.size(), 16U);
  ASSERT_EQ(dump.size(), 16U);
  EXPECT_EQ(
      stack[4],
      R"(Doc/Log/CPU/Stack/Line [["Address", "000000007FFC0020"], ["Value", "2726252423222120"]])");
  EXPECT_EQ(
      dump[4],
      R"(Doc/Log/CPU/MemoryDump/Line [["Address", "0000000000401A6B"], ["Bytes", "40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F"], ["Chars", "@ABCDEFGHIJKLMNO"]])");
  // The current-version sample has no steps-to-reproduce section, so no such element may appear.
  EXPECT_THAT(elements, Not(Contains(::testing::StartsWith("Doc/Log/HoToReproduce"))));
}

TEST(ExportLogXml, EntriesWithoutModulesOrWithEncipheredNamesKeepTheirShape) {
  SampleReportSwitches switches;
  switches.modulesAndProcesses = false;
  switches.encipheredUnitPassword = "segredo";
  const std::string entry = sampleLogReport(switches);
  const auto firstUnit = [](const std::vector<std::string>& elements) {
    const auto rows = withPrefix(elements, "Doc/Log/CallStack/ExceptionThread/Line");
    return rows.empty() ? std::string() : rows[0];
  };

  // The enciphered entry comes first and an unswitched one second. With the right password, the
  // enciphered "Unit1" is expected back as "Unit1.pas".
  const std::vector<std::string> right = exported({entry, sampleLogReport()}, "segredo");
  EXPECT_EQ(withPrefix(right, "Doc/Log ").size(), 2U);
  EXPECT_THAT(firstUnit(right), ::testing::HasSubstr(R"(["Unit", "Unit1.pas"])"));
  // Without modules the element stays, empty.
  EXPECT_EQ(withPrefix(right, "Doc/Log/Modules [").size(), 2U);
  // The "Modules [" prefix with its space counts the Modules elements themselves. The "Modules/"
  // prefix counts their Module children.
  EXPECT_EQ(withPrefix(right, "Doc/Log/Modules/").size(), 1U) << "only the second entry's";

  // A wrong password or none leaves the stored text.
  for (const char* password : {"errado", ""}) {
    SCOPED_TRACE(password);
    // "?p" starts the stored enciphered form that sampleLogReport builds, so seeing it means no
    // deciphering took place.
    EXPECT_THAT(firstUnit(exported({entry}, password)), ::testing::HasSubstr(R"(["Unit", "?p)"));
  }
}

TEST(ExportLogXml, TheDocumentIsIndentedWithCrLfAndNoDeclaration) {
  TLogFile log;
  ASSERT_TRUE(log.OpenLog("", true));
  log.AddEntry(sampleLogReport(), -1);
  // logXmlDocument returns the text directly, so its exact bytes can be checked without going
  // through a file.
  const std::string document = logXmlDocument(log);
  EXPECT_TRUE(
      document.starts_with("<Doc>\r\n  <Log Version=\"6.0.6\">\r\n    <General>\r\n"
                           "      <Group ID=\"1\" Label=\"Application\">\r\n"));
  EXPECT_TRUE(document.ends_with("\r\n    </CPU>\r\n  </Log>\r\n</Doc>"));
  // The first LF must be the one that ends the first CR LF. This checks only the first line ending
  // for a bare LF.
  EXPECT_EQ(document.find("\n", 0), document.find("\r\n", 0) + 1);
  // The sample has one process, so its element must not be written in the empty self-closing form.
  EXPECT_EQ(document.find("<Processes/>"), std::string::npos);
}

TEST(ExportLogXml, OlderEntriesHaveTheirOwnElements) {
  // A version 4 entry: rows without titles, the steps to reproduce after the third table.
  const std::string entry =
      "ZentraLog 4.2.1\r\n\r\nException:\r\n----------\r\n  2.1 Date: today\r\n\r\n"
      "Call Stack "
      "Information:\r\n------\r\n|Address|Module|Unit|Class|Procedure|Line|\r\n------\r\n"
      "|00401000|prog|main.pas|TForm1|Click|12[3]|\r\n------\r\n\r\n"
      "Modules Information:\r\n------\r\n|Handle|Name|Description|Version|Size|Path|\r\n------\r\n"
      "|00400000|prog|Prog|1.0|100|C:\\|\r\n------\r\n\r\n"
      "Registers:\r\n------\r\n|x|\r\n------\r\n\r\n"
      "A:\r\n--\r\nB:\r\n--\r\nSteps:\r\n------\r\nclick twice\r\nthen close\r\n\r\n";
  // The version is read from the "ZentraLog 4.2.1" header line.
  EXPECT_EQ(EntryVersion(entry), "4.2.1");
  const std::vector<std::string> elements = exported({entry});
  // Version 4 rows have no thread titles, so the ExceptionThread element has no attributes.
  // "12[3]" is split into Number 12 and Offset 3.
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/CallStack/"),
      ElementsAre(
          R"(Doc/Log/CallStack/ExceptionThread [])",
          R"(Doc/Log/CallStack/ExceptionThread/Line [["Address", "00401000"], ["Module", "prog"], ["Unit", "main.pas"], ["Class", "TForm1"], ["Procedure", "Click"], ["Number", "12"], ["Offset", "3"]])"));
  EXPECT_THAT(
      withPrefix(elements, "Doc/Log/Modules/"),
      ElementsAre(
          R"(Doc/Log/Modules/Module [["Handle", "00400000"], ["Name", "prog"], ["Description", "Prog"], ["Version", "1.0"], ["Size", "100"], ["Path", "C:\\"]])"));
  // The steps' lines are joined with CR LF and the trailing blank lines are dropped.
  EXPECT_THAT(withPrefix(elements, "Doc/Log/HoToReproduce"),
              ElementsAre(R"(Doc/Log/HoToReproduce [["Text", "click twice\r\nthen close"]])"));
  EXPECT_THAT(elements, Not(Contains(::testing::StartsWith("Doc/Log/Processes"))));
  EXPECT_THAT(elements, Not(Contains(::testing::StartsWith("Doc/Log/Assembler"))));
}

// Every prefix length from 0 up to the whole entry is tried, including the empty text and cuts
// inside the enciphered unit name.
TEST(ExportLogXml, EveryCutOfAReportStillGivesALogElement) {
  SampleReportSwitches switches;
  switches.encipheredUnitPassword = "segredo";
  const std::string entry = sampleLogReport(switches);
  for (std::size_t length = 0; length <= entry.size(); ++length) {
    SCOPED_TRACE(length);
    std::string xml;
    ASSERT_NO_THROW(xml = logEntryXml(std::string_view(entry).substr(0, length), "segredo"));
    // Either a closed Log element or a self-closed one is accepted, so a cut at any point must
    // still yield a finished element.
    ASSERT_TRUE(xml.ends_with("</Log>") || xml.ends_with("/>"));
  }
}

TEST(WriteXmlCopy, TheLogCopyInTheTemporaryFolderBecomesItsXmlCopy) {
  const zltest::ScopedTempFolder temp("zl_xml_copy");
  // TMPDIR points at this folder for the test, so the log copy is looked up here by its file name
  // part and not under /var/log/zl.
  const zltest::ScopedEnvironment tmpdir("TMPDIR", temp.path().string());
  // The two copies are separated by three CR LFs, and the export must read them back as two Log
  // elements.
  temp.write("Program.elf",
             sampleLogReport() + "\r\n\r\n\r\n" + sampleLogReport() + "\r\n\r\n\r\n");
  EXPECT_TRUE(WriteXmlCopy("/var/log/zl/Program.elf", "", ""));
  EXPECT_EQ(withPrefix(parsedElements((temp / "Program.xml").string()), "Doc/Log ").size(), 2U);

  // Without a log file the kept whole-log text is the only entry.
  EXPECT_TRUE(WriteXmlCopy("", sampleLogReport(), ""));
  // With an empty log file name, the copy's path comes from xmlCopyTempPath("").
  EXPECT_EQ(withPrefix(parsedElements(xmlCopyTempPath("")), "Doc/Log ").size(), 1U);

  // A missing log copy reads as a log without entries.
  EXPECT_TRUE(WriteXmlCopy("/var/log/zl/Missing.elf", "", ""));
  EXPECT_THAT(parsedElements((temp / "Missing.xml").string()), ElementsAre("Doc []"));
}

}  // namespace
}  // namespace zentralog
