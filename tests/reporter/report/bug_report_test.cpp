// The bug report composed from a captured report filled by hand.
#include "reporter/report/bug_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/log/log_file.h"
#include "reporter/report/report_sections.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Offset 3600 seconds appears as +0100 in item 1.1. The fault time is two minutes later, which
// matches the two-minute upTime that sampleReport sets separately.
constexpr DateTimeParts kStart{2026, 12, 8, 2, 11, 20, 27, 3600};
constexpr DateTimeParts kFault{2026, 12, 8, 2, 11, 22, 27, 3600};

// Builds one call-stack row without a module. CallStackSection::addRow points each row at its
// module afterwards.
TCodeLocation location(std::uint32_t thread, std::uintptr_t address, TDetailLevel detail,
                       std::uint8_t running, std::uint8_t atException, const char* procedure,
                       int line = 0) {
  TCodeLocation row;
  row.threadId = thread;
  row.address = address;
  row.detail = detail;
  row.runningThread = running;
  row.exceptionAddress = atException;
  // Rows below unit detail get no unit name. So the dlModule and dlProcedure rows print an empty
  // Unit column, as the Run row in ThreadBlocks shows.
  row.unitName = detail >= dlUnit ? "main.cpp" : "";
  row.procedureName = procedure;
  row.line = line;
  row.linesFromProcedureStart = line == 0 ? 0 : 3;
  return row;
}

CapturedReport sampleReport() {
  CapturedReport report;
  report.startDate = kStart;
  // Item 1.2 shows only the file's base name, especificacoes, followed by the description in
  // parentheses.
  report.programFile = "/opt/app/especificacoes";
  report.programDescription = "Especificações";
  report.programVersion = "1.0.0.0";
  report.parameters = {"P01", "a b"};
  report.upTime = std::chrono::minutes(2);
  report.exceptionDate = kFault;
  report.exceptionAddress = 0x401A2B;
  report.exceptionModuleFile = "/opt/app/especificacoes";
  report.exceptionType = "EAccessViolation";
  report.exceptionMessage = "Access violation at address 0000000000401A2B";
  report.errorId = "1A2B";
  report.system.userId = "lab";
  // 8 << 30 bytes is 8 GiB, which item 5.2 prints as 8192 Mb.
  report.system.totalMemory = 8ULL << 30;
  report.system.freeMemory = 3ULL << 30;
  // The name is 21 characters long, and item 5.1 keeps only the first 15, a-very-long-hos.
  report.system.computerName = "a-very-long-host-name";
  report.stack = std::vector<ReportStackRow>{};
  return report;
}

TEST(ComposeGeneralPart, ItemsAndSwitches) {
  TZentraModuleOptions options("", false);
  CapturedReport report = sampleReport();
  // A console program loses only the Active Controls section; later sections keep their numbers,
  // so Computer items stay 5.x.
  report.consoleProgram = true;
  const std::string general = composeGeneralPart(report, options);
  EXPECT_TRUE(general.starts_with("ZentraLog 6.0.6\r\n\r\nApplication:\r\n---"));
  EXPECT_THAT(general, HasSubstr("  1.1 Start Date      : Tue, 8 Dec 2026 11:20:27 +0100\r\n"));
  EXPECT_THAT(general, HasSubstr("  1.2 Name/Description: especificacoes - (Especificações)\r\n"));
  EXPECT_THAT(general, HasSubstr("  1.4 Parameters      : \"P01\" \"a b\"\r\n"));
  // Items with no value, such as the compilation date here and the total disk at 5.4, keep their
  // label and print an empty value.
  EXPECT_THAT(general, HasSubstr("  1.5 Compilation Date: \r\n"));
  EXPECT_THAT(general, HasSubstr("  1.6 Up Time         : 2 minutes, 0 second\r\n"));
  EXPECT_THAT(general, HasSubstr("  2.2 Address       : 0000000000401A2B\r\n"));
  // The composer appends a full stop to the exception message in item 2.6.
  EXPECT_THAT(general, HasSubstr("  2.6 Message       : Access violation at address "
                                 "0000000000401A2B.\r\n"));
  // This report carries count 1, status New and an empty note after its ID, none of which
  // sampleReport sets.
  EXPECT_THAT(general, HasSubstr("  2.7 ID            : 1A2B\r\n  2.8 Count         : 1\r\n"
                                 "  2.9 Status        : New\r\n  2.10 Note         : \r\n"));
  EXPECT_THAT(general, HasSubstr("  5.1 Name          : a-very-long-hos\r\n"));
  EXPECT_THAT(general, HasSubstr("  5.2 Total Memory  : 8192 Mb\r\n"));
  EXPECT_THAT(general, HasSubstr("  5.4 Total Disk    : \r\n"));
  // A console program shows no active controls: the section goes, the numbers stay.
  EXPECT_THAT(general, Not(HasSubstr("Active Controls")));
  EXPECT_THAT(general, HasSubstr("\r\nComputer:\r\n"));
  EXPECT_THAT(general, HasSubstr("  5.5 Free Disk"));

  // Bit 19 hides the privileges and bit 20 the company.
  options.SetReportItems(kAllReportItems & ~(1ULL << 19) & ~(1ULL << 6));
  const std::string fewer = composeGeneralPart(report, options);
  EXPECT_THAT(fewer, Not(HasSubstr("3.5 Privileges")));
  EXPECT_THAT(fewer, HasSubstr("3.4 Company"));
  EXPECT_THAT(fewer, Not(HasSubstr("2.1 Date")));
  EXPECT_THAT(fewer, HasSubstr("  2.2 Address"));
  // With bit 20 alone, every section without items vanishes, title included, leaving the header
  // and the User section. Its underline is 15 dashes, the length of "  3.4 Company: ", which is
  // longer than the title User:.
  options.SetReportItems(1ULL << 20);
  EXPECT_EQ(composeGeneralPart(report, options),
            "ZentraLog 6.0.6\r\n\r\nUser:\r\n" + std::string(15, '-') + "\r\n  3.4 Company: \r\n");
}

// Composes only the call-stack section, from rows tied to one module spanning 0x400000 to 0x500000
// and two known threads.
class CallStackSection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module file /opt/app/prog shows as prog in the Module column.
    module_ = std::make_unique<TZentraModuleInfo>(0x400000, 0x500000, "/opt/app/prog", mtProgram,
                                                  TZentraModuleInfo::CodeAccess::kFileImage,
                                                  TZentraModuleInfo::DebugData::kSkip);
    report_.threads = {{100, 0, "", true}, {200, std::nullopt, "TWorker", false}};
  }

  void addRow(const TCodeLocation& row, std::optional<ReportLeak> leak = std::nullopt) {
    ReportStackRow entry;
    // The helper's row fills the TCodeLocation part of the entry. The module pointer set next is
    // not owned by the row: module_ owns it and must outlive every compose call.
    static_cast<TCodeLocation&>(entry.location) = row;
    entry.location.module = module_.get();
    entry.leak = std::move(leak);
    rows_.push_back(std::move(entry));
  }

  std::string compose() {
    // Rows are copied into the report on each call, so rows added after an earlier compose are
    // included.
    report_.stack = rows_;
    return composeCallStackSection(report_, options_);
  }

  std::unique_ptr<TZentraModuleInfo> module_;
  std::vector<ReportStackRow> rows_;
  CapturedReport report_;
  TZentraModuleOptions options_{"", false};
};

TEST_F(CallStackSection, ThreadBlocks) {
  // This row is both running and at the exception, which gives the *Exception Thread title for
  // thread 100.
  addRow(location(100, 0x401000, dlLine, 1, 1, "Fail", 12));
  addRow(location(100, 0x401100, dlModule, 1, 0, ""));
  addRow(location(100, 0x401200, dlProcedure, 1, 0, "Run"));
  addRow(location(200, 0x402000, dlLine, 1, 0, "Work", 7));
  // Running flag 0 starts a separate Calling Thread block for thread 200, after a separator line.
  addRow(location(200, 0x402100, dlLine, 0, 0, "Spawn", 3));
  // With no stack flags, the module-only and procedure-only rows of thread 100 are left out, and
  // only rows with line detail print.
  options_.SetStackFlags(0);
  // Column widths 16, 6, 8, 5, 16 and 5: lines of 63 characters.
  const std::string rule(63, '-');
  // The inner width of 61 is the 63-character line minus its two border bars, and framed pads
  // titles to it.
  const std::string separator = "|" + std::string(61, '-') + "|\r\n";
  const auto framed = [](std::string title) {
    title.resize(61, ' ');
    return "|" + title + "|\r\n";
  };
  const std::string expected =
      "Call Stack Information:\r\n" + rule +
      "\r\n"
      "|Address         |Module|Unit    |Class|Procedure/Method|Line |\r\n" +
      rule + "\r\n" + framed("*Exception Thread: ID=100; Priority=0; Class=; [Main]") + separator +
      "|0000000000401000|prog  |main.cpp|     |Fail            |12[3]|\r\n" + separator +
      framed("") + framed("Running Thread: ID=200; Priority=??; Class=TWorker") + separator +
      "|0000000000402000|prog  |main.cpp|     |Work            |7[3] |\r\n" + separator +
      framed("Calling Thread: ID=200; Priority=??; Class=TWorker") + separator +
      "|0000000000402100|prog  |main.cpp|     |Spawn           |3[3] |\r\n" + rule + "\r\n\r\n";
  EXPECT_EQ(compose(), expected);

  // Procedure rows shown on request.
  options_.SetStackFlags(1U << static_cast<unsigned>(StackFlag::kShowProcedureRows));
  // The procedure-level Run row now appears, with an empty Unit column because its detail is below
  // dlUnit.
  EXPECT_THAT(compose(), HasSubstr("|0000000000401200|prog  |        |     |Run "));
}

TEST_F(CallStackSection, TitlesCutAtTheBorderAndLeaks) {
  // The 200-character class name is cut so the title fills exactly 60 characters: the 55
  // characters of column widths plus 5 inner bars.
  report_.threads[1].className = std::string(200, 'C');
  addRow(location(200, 0x402000, dlLine, 1, 0, "Work", 7));
  // Thread 300 is not in the thread list. This row carries a leak, which prints as a +Memory Leak
  // line.
  addRow(location(300, 0x403000, dlLine, 1, 1, "Alloc", 9), ReportLeak{"TDataRecord", 48, 2});
  // Setting text 106 to Dados turns the leak type TDataRecord into TDadosRecord in the output.
  options_.SetText(106, "Dados");
  const std::string text = compose();
  // Column widths 16, 6, 8, 5, 16 and 4: titles have room for 60 characters.
  std::string title = "Running Thread: ID=200; Priority=??; Class=";
  title.resize(60, 'C');
  EXPECT_THAT(text, HasSubstr("|" + title + "|\r\n|---"));
  EXPECT_THAT(text, HasSubstr("|+Memory Leak: Type=TDadosRecord; Total size=48; Count=2"));
}

TEST(ComposeModulesSection, HandlesFillTheirColumn) {
  TZentraModuleOptions options("", false);
  CapturedReport report;
  report.modules = {{0x7F0000001000, "/usr/lib/libx.so.1.2", "", "1.2", 4096,
                     DateTimeParts{2026, 1, 2, 5, 3, 4, 5, 0}},
                    {0x400000, "/init", "Init", "", 10, std::nullopt}};
  // "Module base address" is 19 characters, so that column is 19 wide and each base is zero-padded
  // to fill it: 0x7F0000001000 becomes 00000007F0000001000.
  options.SetText(126, "Module base address");
  const std::string text = composeModulesSection(report, options);
  // The file splits into the base name libx.so.1.2 and the directory /usr/lib. The empty
  // description leaves its 11-wide column blank.
  EXPECT_THAT(text, HasSubstr("|00000007F0000001000|libx.so.1.2|           |1.2    |4096|"
                              "2026-01-02 03:04:05|/usr/lib|\r\n"));
  EXPECT_THAT(text, HasSubstr("|0000000000000400000|init       |Init       |       |10  |"));
  // /init has the directory /, padded to the 8-wide path column set by /usr/lib.
  EXPECT_THAT(text, HasSubstr("|/       |\r\n"));
  EXPECT_TRUE(text.ends_with("-\r\n\r\n"));

  report.processes = {{1, "/sbin/init", "", "", 12288, 32, 1}, {42, "kthreadd", "", "", 0, 0, 0}};
  const std::string processes = composeProcessesSection(report, options);
  EXPECT_THAT(processes,
              HasSubstr("|1 |init    |           |       |12288 |Normal  |1      |/sbin|"));
  EXPECT_THAT(processes,
              HasSubstr("|42|kthreadd|           |       |0     |        |??     |     |"));
}

TEST(ComposeModulesSection, SwitchedOffKeepsBothTitles) {
  TZentraModuleOptions options("", false);
  // Clearing only the modules-and-processes flag reduces both sections to a title and an underline
  // of the title's length, 20 and 22 dashes, even with a module present.
  options.SetReportFlags(options.ReportFlags() &
                         ~(1U << static_cast<unsigned>(ReportFlag::kModulesAndProcesses)));
  CapturedReport report;
  report.modules = {{0x400000, "/init", "", "", 10, std::nullopt}};
  EXPECT_EQ(composeModulesSection(report, options),
            "Modules Information:\r\n" + std::string(20, '-') + "\r\n\r\n");
  EXPECT_EQ(composeProcessesSection(report, options),
            "Processes Information:\r\n" + std::string(22, '-') + "\r\n\r\n");
}

// Without a saved context every register is unknown and no dump is shown, even when the
// memory could be read.
TEST(ComposeCpuSection, WithoutContext) {
  TZentraModuleOptions options("", false);
  CapturedReport report;
  report.dump = ReportMemoryDump{0x7FFC0000, std::vector<std::uint8_t>(128), 0x401A2B,
                                 std::vector<std::uint8_t>(256)};
  const std::string unknown = "????            ";
  // The dump headers still print. Stack: is padded to 37 columns, the 34-wide stack line plus
  // three spaces. 34 is 16 address digits, ": " and 16 value digits. 83 is the memory line:
  // address, ": ", 16 bytes in 47 characters, two spaces and 16 text characters.
  EXPECT_EQ(composeCpuSection(report, options),
            "Registers:\r\n-----------------------------\r\n"
            "RAX: " +
                unknown + "   RDI: " + unknown + "   R8 : " + unknown + "   R12: " + unknown +
                "   RBP: " + unknown +
                "\r\n"
                "RBX: " +
                unknown + "   RSI: " + unknown + "   R9 : " + unknown + "   R13: " + unknown +
                "   RFL: " + unknown +
                "\r\n"
                "RCX: " +
                unknown + "   RSP: " + unknown + "   R10: " + unknown + "   R14: " + unknown +
                "\r\n"
                "RDX: " +
                unknown + "   RIP: " + unknown + "   R11: " + unknown + "   R15: " + unknown +
                "\r\n\r\n"
                "Stack:" +
                std::string(31, ' ') + "Memory Dump:\r\n" + std::string(34, '-') + "   " +
                std::string(83, '-') + "\r\n");
}

TEST(ComposeCpuSection, RegistersAndDump) {
  TZentraModuleOptions options("", false);
  CapturedReport report;
  platform::SavedContext context;
  context.rax = 0x1122334455667788;
  context.rflags = 0x246;
  context.rip = 0x401A2B;
  context.full = true;
  report.context = context;
  ReportMemoryDump dump;
  dump.stackAddress = 0x7FFC0000;
  dump.memoryAddress = 0x401A2B;
  // 128 stack bytes and 256 memory bytes give 16 lines each, at eight bytes per stack word and
  // sixteen per memory row.
  for (int i = 0; i < 128; ++i) {
    dump.stack.push_back(static_cast<std::uint8_t>(i));
  }
  for (int i = 0; i < 256; ++i) {
    dump.memory.push_back(static_cast<std::uint8_t>(i));
  }
  report.dump = dump;
  const std::string text = composeCpuSection(report, options);
  EXPECT_THAT(text, HasSubstr("RAX: 1122334455667788   RDI: 0000000000000000"));
  EXPECT_THAT(text, HasSubstr("RFL: 0000000000000246\r\n"));
  EXPECT_THAT(text, HasSubstr("RDX: 0000000000000000   RIP: 0000000000401A2B"));
  // Stack words read little-endian, so bytes 00 to 07 print as 0706050403020100. Unprintable bytes
  // show as dots in the text column.
  EXPECT_THAT(text, HasSubstr("\r\n00000000"
                              "7FFC0000: 0706050403020100   0000000000401A2B: 00 01 02 03 04 05 "
                              "06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n"));
  // The fifth line pairs stack offset 0x20 with memory offset 0x40 (0x401A2B + 0x40 = 0x401A6B).
  // Bytes 0x40 to 0x4F are printable, so they show as @ABCDEFGHIJKLMNO.
  EXPECT_THAT(text, HasSubstr("\r\n000000007FFC0020: 2726252423222120   0000000000401A6B: 40 41 "
                              "42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO\r\n"));
  EXPECT_THAT(text,
              HasSubstr("F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................\r\n"));

  // A raise's context does not hold the registers a call may change.
  report.context->full = false;
  const std::string raise = composeCpuSection(report, options);
  EXPECT_THAT(raise, HasSubstr("RAX: 1122334455667788   RDI: ????            "
                               "   R8 : ????            "));
  EXPECT_THAT(raise, HasSubstr("RFL: 0000000000000246\r\n"));
  EXPECT_THAT(raise, HasSubstr("RCX: ????            "));
  EXPECT_THAT(raise, HasSubstr("RDX: 0000000000000000   RIP: 0000000000401A2B"));

  // 100 memory bytes is not a multiple of 16, yet the section still ends with the 83-dash rule.
  report.dump->memory.resize(100);
  EXPECT_TRUE(composeCpuSection(report, options).ends_with(std::string(83, '-') + "\r\n"));

  // With every report flag cleared only the title remains, and its underline shrinks to 10 dashes,
  // the title's length.
  options.SetReportFlags(0);
  EXPECT_EQ(composeCpuSection(report, options), "Registers:\r\n----------\r\n\r\n");
}

TEST(ComposeReport, PiecesInOrderAndInsertedSections) {
  TZentraModuleOptions options("", false);
  CapturedReport report = sampleReport();
  report.assemblerListing = "; main.cpp\r\n0000000000401A2B  mov eax, [rbx] <-- EXCEPTION";
  BugReportTexts texts;
  ComposeReport(report, options, texts);
  const ComposedReport& pieces = texts.pieces;
  // The underline is 46 dashes, the length of the listing's longest line, which is longer than the
  // 22-character title.
  EXPECT_EQ(pieces.assemblerTitle, "Assembler Information:\r\n" + std::string(46, '-'));
  // The full report puts a blank line after the general part and single line breaks between the
  // assembler title, the listing and the CPU section.
  EXPECT_EQ(texts.currentReport, pieces.generalPart + "\r\n" + pieces.callStack + pieces.modules +
                                     pieces.processes + pieces.assemblerTitle + "\r\n" +
                                     report.assemblerListing + "\r\n" + pieces.cpu);
  EXPECT_EQ(texts.sendText, texts.currentReport);
  // consoleText puts a two-line notice and a blank line before the given text.
  EXPECT_EQ(consoleText("R", options),
            "An error has occurred during program execution.\r\nPlease read the following "
            "information for further details.\r\n\r\nR");

  // An empty item list or an empty request text inserts nothing and returns false.
  EXPECT_FALSE(InsertCustomSection(texts, {}, options));
  EXPECT_FALSE(InsertRequestSection(texts, "", options));
  // Spaces around names and values are trimmed, and names are padded to the longest, so Lot takes
  // Order's width. Both sections number their items from 8.1, and the request item has an empty
  // name.
  ASSERT_TRUE(InsertCustomSection(texts, {" Order = 17 ", "Lot=A-3"}, options));
  ASSERT_TRUE(InsertRequestSection(texts, "Clicked Incluir", options));
  const std::string sections = "Custom Information:\r\n" + std::string(19, '-') +
                               "\r\n"
                               "  8.1 Order: 17\r\n"
                               "  8.2 Lot  : A-3\r\n"
                               "\r\n"
                               "Request:\r\n" +
                               std::string(23, '-') +
                               "\r\n"
                               "  8.1 : Clicked Incluir\r\n"
                               "\r\n";
  // Inserted sections are appended to the general part, so they sit before Call Stack in the full
  // report, and lastReport and sendText follow currentReport.
  EXPECT_TRUE(pieces.generalPart.ends_with(sections));
  EXPECT_THAT(texts.currentReport, HasSubstr(sections + "Call Stack Information:"));
  EXPECT_EQ(texts.lastReport, texts.currentReport);
  EXPECT_EQ(texts.sendText, texts.currentReport);

  // Clearing bit 47 makes further custom sections be refused.
  options.SetReportItems(kAllReportItems & ~(1ULL << 47));
  EXPECT_FALSE(InsertCustomSection(texts, {"a=b"}, options));

  // Steps of several lines are laid out as every multi-line value, after the sections
  // inserted before them.
  ASSERT_TRUE(InsertRequestSection(texts, "1. Open: list\r\n\r\n2. Incluir", options));
  // Inside a value, ": " is written as ":_" and an empty line as ".". Each following line is
  // indented 8 spaces, the width of "  8.1 : ".
  EXPECT_THAT(texts.currentReport, HasSubstr("  8.1 : 1. Open:_list\r\n"
                                             "        .\r\n"
                                             "        2. Incluir\r\n\r\n"
                                             "Call Stack Information:"));

  options.SetReportFlags(0);
  // Without report flags, the assembler title's underline shrinks to its own 22 characters and the
  // listing is dropped.
  const ComposedReport off = composeReportPieces(report, options);
  EXPECT_EQ(off.assemblerTitle, "Assembler Information:\r\n----------------------");
  EXPECT_EQ(off.assemblerListing, "");
}

TEST(ComposeReport, LogReadsTheComposedItems) {
  TZentraModuleOptions options("", false);
  CapturedReport report = sampleReport();
  report.exceptionMessage = "one: a\r\n\r\nthree";
  BugReportTexts texts;
  ComposeReport(report, options, texts);
  TLogFile log;
  // Two equal entries are added, and the second argument of GetField picks an entry by index.
  log.AddEntry(texts.currentReport, -1);
  log.AddEntry(texts.currentReport, -1);
  // Reading the multi-line message back turns the "." placeholder into a single space and keeps
  // the appended full stop.
  EXPECT_EQ(log.GetField("2.6", 1), "one: a\r\n \r\nthree.");
  EXPECT_EQ(log.GetField("1.3", 1), "1.0.0.0");
  EXPECT_EQ(log.GetField("2.8", 1), "1");
  const std::string_view key = "2.7";
  const std::string_view id = "1A2B";
  // Both entries match key 2.7 with value 1A2B, and the search returns index 1.
  EXPECT_EQ(log.FindEntry({&key, 1}, {&id, 1}), 1);
  // The count of entry 0 becomes 2, while its status stays New.
  ASSERT_TRUE(log.SetField("2.8", "2", 0, "Count"));
  EXPECT_EQ(log.GetField("2.8", 0), "2");
  EXPECT_EQ(log.GetField("2.9", 0), "New");

  // A hidden identity leaves a gap: 2.6 is followed by 2.8. Setting it adds the item at
  // the end of the section, where the duplicate search finds it.
  options.SetReportItems(kAllReportItems & ~(1ULL << 12));
  ComposeReport(report, options, texts);
  // Without item 2.7, the message's last line is followed directly by 2.8 Count.
  EXPECT_THAT(texts.currentReport, HasSubstr("                    three.\r\n  2.8 Count"));
  TLogFile gap;
  gap.AddEntry(texts.currentReport, -1);
  EXPECT_EQ(gap.GetField("2.6", 0), "one: a\r\n \r\nthree.");
  EXPECT_EQ(gap.GetField("2.7", 0), "");
  // Without 2.7 the duplicate search matches nothing and returns -1.
  EXPECT_EQ(gap.FindEntry({&key, 1}, {&id, 1}), -1);
  ASSERT_TRUE(gap.SetField("2.7", "1A2B", 0, "ID"));
  // The added item goes after 2.10 Note, before the blank line that ends the section.
  EXPECT_THAT(gap.entry(0), HasSubstr("  2.10 Note         : \r\n  2.7 ID            : 1A2B\r\n"
                                      "\r\nUser:"));
  EXPECT_EQ(gap.FindEntry({&key, 1}, {&id, 1}), 0);
}

}  // namespace
}  // namespace zentralog
