// The pages' data built from a captured report: call-stack groups, module icons, columns,
// texts and switches.
#include "reporter/pages/report_pages_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/zentra_module_info.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;

class ReportPagesBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::make_unique<TZentraModuleInfo>(0x400000, 0x500000, "/opt/app/prog", mtProgram,
                                                   TZentraModuleInfo::CodeAccess::kFileImage,
                                                   TZentraModuleInfo::DebugData::kSkip);
    library_ = std::make_unique<TZentraModuleInfo>(
        0x7f0000, 0x7f8000, "/usr/lib/libz.so.1", mtLibrary,
        TZentraModuleInfo::CodeAccess::kFileImage, TZentraModuleInfo::DebugData::kSkip);
    report_.threads = {{100, 0, "", true}, {200, std::nullopt, "TWorker", false}};
    // The stack starts as an empty vector so that addRow can push into it.
    report_.stack = std::vector<ReportStackRow>{};
  }

  // A unit name is set only at dlUnit or finer detail, and a nonzero line gets offset 4, which the
  // Line cell shows as 12[4].
  void addRow(TZentraModuleInfo& module, std::uint32_t thread, std::uintptr_t address,
              TDetailLevel detail, std::uint8_t running, std::uint8_t atException, int line) {
    ReportStackRow entry;
    TStackRow& row = entry.location;
    row.module = &module;
    row.threadId = thread;
    row.address = address;
    row.detail = detail;
    row.runningThread = running;
    row.exceptionAddress = atException;
    row.unitName = detail >= dlUnit ? "main.cpp" : "";
    row.className = "TForm1";
    row.procedureName = "Run";
    row.line = line;
    row.linesFromProcedureStart = line == 0 ? 0 : 4;
    report_.stack->push_back(std::move(entry));
  }

  ReportPagesData build() { return buildReportPagesData(pieces_, report_, options_); }

  std::unique_ptr<TZentraModuleInfo> program_;
  std::unique_ptr<TZentraModuleInfo> library_;
  CapturedReport report_;
  ComposedReport pieces_;
  TZentraModuleOptions options_{"", false};
};

// Kind of each row: S separator, H header, R plain row.
std::string shapeOf(const PageList& list) {
  std::string shape;
  for (const PageListRow& row : list.rows) {
    shape += row.separator ? 'S' : row.header ? 'H' : 'R';
  }
  return shape;
}

// Thread 100 lists only its dlLine row and its dlProcedure row, the latter shown because of
// kShowProcedureRows; its dlModule row is absent too. Holding the row at the exception, thread 100
// gets a starred Exception header of colour kind 3. Thread 200's row with running=1 and its row
// with running=0 fall under separate headers: Running with kind 1 and Calling with kind 0.
TEST_F(ReportPagesBuilder, CallStackGroupsByThread) {
  addRow(*program_, 100, 0x401000, dlLine, 1, 1, 12);
  addRow(*library_, 100, 0x7f1000, dlProcedure, 1, 0, 0);
  addRow(*program_, 100, 0x401800, dlUnit, 1, 0, 0);  // a program's unit row: never listed
  addRow(*program_, 100, 0x401900, dlModule, 1, 0, 0);
  addRow(*program_, 200, 0x402000, dlLine, 1, 0, 7);
  addRow(*program_, 200, 0x402100, dlLine, 0, 0, 3);
  options_.SetStackFlags(
      flagSet<std::uint8_t>(StackFlag::kShowProcedureRows, StackFlag::kShowUnitRows));
  const PageList list = build().callStack;

  // The creator's stack copy follows its thread's group without a separator.
  EXPECT_EQ(shapeOf(list), "HRRSHRHR");
  EXPECT_EQ(list.rows[0].headerText, "*Exception Thread: ID=100; Priority=0; Class=; [Main]");
  EXPECT_EQ(list.rows[0].headerColourKind, 3);
  EXPECT_EQ(list.rows[4].headerText, "Running Thread: ID=200; Priority=??; Class=TWorker");
  EXPECT_EQ(list.rows[4].headerColourKind, 1);
  EXPECT_EQ(list.rows[6].headerText, "Calling Thread: ID=200; Priority=??; Class=TWorker");
  EXPECT_EQ(list.rows[6].headerColourKind, 0);

  // The address becomes 16 hex digits, the module shows only its file name, and the Line cell
  // joins line and offset. The same line, offset, unit and procedure go into location for the
  // hand-off.
  EXPECT_THAT(list.rows[1].cells,
              ElementsAre("0000000000401000", "prog", "main.cpp", "TForm1", "Run", "12[4]"));
  EXPECT_EQ(list.rows[1].icon, ListIcon::kSource);
  EXPECT_EQ(list.rows[1].location.line, 12);
  EXPECT_EQ(list.rows[1].location.offset, 4);
  EXPECT_EQ(list.rows[1].location.unit, "main.cpp");
  EXPECT_EQ(list.rows[1].location.procedure, "Run");

  // A row without line: empty Line cell, icon by the module's type, nothing to hand off.
  EXPECT_EQ(list.rows[2].cells[5], "");
  EXPECT_EQ(list.rows[2].icon, ListIcon::kLibrary);
  EXPECT_EQ(list.rows[2].location.line, 0);

  ASSERT_EQ(list.columns.size(), 6U);
  EXPECT_EQ(list.columns[4].title, "Procedure/Method");
  EXPECT_EQ(list.columnSet, TColumnSet::kCallStack);
  EXPECT_TRUE(list.columns[5].rightAligned);
}

// Extensions .bpl and .dpl in any case give the package icon, and .exe gives the program icon. The
// file equal to programFile also gets the program icon despite having no extension, and any other
// file gets the library icon.
TEST_F(ReportPagesBuilder, ModuleIconsFollowTheExtensionOrTheProgramFile) {
  report_.programFile = "/opt/app/prog";
  for (const char* path : {"/opt/PLUGIN.BPL", "/opt/tools.dpl", "/opt/APP.EXE", "/lib/KERNEL32.DLL",
                           "/opt/app/prog", "/usr/lib/libz.so.1"}) {
    ReportModule module;
    module.handle = 0x10;
    module.fileName = path;
    module.size = 4096;
    report_.modules.push_back(module);
  }
  const PageList list = build().modules;
  std::vector<ListIcon> icons;
  for (const PageListRow& row : list.rows) {
    icons.push_back(row.icon);
  }
  EXPECT_THAT(icons, ElementsAre(ListIcon::kPackage, ListIcon::kPackage, ListIcon::kProgram,
                                 ListIcon::kLibrary, ListIcon::kProgram, ListIcon::kLibrary));
  // Module cells hold the handle as 16 hex digits, the file name, two empty cells, the decimal
  // size, an empty cell and the folder.
  EXPECT_THAT(list.rows[5].cells,
              ElementsAre("0000000000000010", "libz.so.1", "", "", "4096", "", "/usr/lib"));
  EXPECT_EQ(list.columnSet, TColumnSet::kModules);
  EXPECT_EQ(list.columns[6].title, "Path");
}

// Only kCpuAndAssembler is set, so the list pages are off while the three texts pass through
// unchanged. The KOI8-R codeset gives Courier New at 10 points with charset 204.
TEST_F(ReportPagesBuilder, TextsSwitchesAndFonts) {
  pieces_.generalPart = "general";
  pieces_.assemblerListing = "listing";
  pieces_.cpu = "cpu";
  options_.SetReportFlags(flagSet<std::uint8_t>(ReportFlag::kCpuAndAssembler));
  options_.SetInitialPage(5);
  report_.system.osCharset = "KOI8-R";
  report_.processes.push_back({42, "/usr/bin/bash", "", "", 1024, 0, 0});
  const ReportPagesData data = build();
  EXPECT_EQ(data.tabTexts[4], "Assembler");
  EXPECT_EQ(data.headerTexts[5], "CPU Information");
  EXPECT_EQ(data.generalText, "general");
  EXPECT_EQ(data.assemblerText, "listing");
  EXPECT_EQ(data.cpuText, "cpu");
  EXPECT_FALSE(data.modulesAndProcesses);
  EXPECT_TRUE(data.cpuAndAssembler);
  EXPECT_EQ(data.initialPage, 5);
  EXPECT_EQ(data.fonts.listFace, "Courier New");
  EXPECT_EQ(data.fonts.basePointSize, 10);
  EXPECT_EQ(data.fonts.charset, 204);
  EXPECT_EQ(data.processes.rows[0].cells[6], "??");
  EXPECT_EQ(data.processes.rows[0].icon, ListIcon::kProgram);
}

// UTF-8 matches in either case, and an unlisted codeset such as EBCDIC gives 1. pageFontsFor(0)
// yields the same text face and size as kFonts in the rich text test.
TEST(PageFonts, CharsetOfCodeset) {
  EXPECT_EQ(charsetOfCodeset("UTF-8"), 0);
  EXPECT_EQ(charsetOfCodeset("utf-8"), 0);
  EXPECT_EQ(charsetOfCodeset("ISO-8859-2"), 238);
  EXPECT_EQ(charsetOfCodeset("EBCDIC"), 1);
  EXPECT_EQ(pageFontsFor(0).textFace, "Lucida Console");
  EXPECT_EQ(pageFontsFor(0).basePointSize, 8);
}

}  // namespace
}  // namespace zentralog
