// Reading linker map files: segments, publics by value and line numbers.
#include "reporter/debuginfo/map_scanner.h"

#include <gtest/gtest.h>

#include "tests/reporter/debuginfo/reader_lookups.h"

namespace zentralog {
namespace {

// The map places System at 0x000..0x0FF and Unit1 at 0x100..0x17F of segment 0001. It lists
// publics by name and by value, and has line blocks for three units whose offsets the lookups
// below take in segment 0001.
constexpr char kMap[] =
    "\r\n"
    " Start         Length     Name                   Class\r\n"
    " 0001:00000000 00000300H .text                   CODE\r\n"
    " 0002:00000000 00000100H .data                   DATA\r\n"
    "\r\n"
    "\r\n"
    "Detailed map of segments\r\n"
    "\r\n"
    " 0001:00000000 00000100 C=CODE     S=.text    G=(none)   M=System   ACBP=A9\r\n"
    " 0001:00000100 00000080 C=CODE     S=.text    G=(none)   M=Unit1    ACBP=A9\r\n"
    " 0002:00000000 00000010 C=DATA     S=.data    G=DGROUP   M=Unit1    ACBP=A9\r\n"
    "\r\n"
    "  Address         Publics by Name\r\n"
    "\r\n"
    " 0001:00000110       Unit1.TForm1.Button1Click\r\n"
    "\r\n"
    "  Address         Publics by Value\r\n"
    "\r\n"
    " 0001:00000010       System.@HandleFinally\r\n"
    " 0001:00000100       Unit1.Unit1\r\n"
    " 0001:00000110       Unit1.TForm1.Button1Click\r\n"
    " 0002:00000004       Unit1.Form1\r\n"
    "\r\n"
    "\r\n"
    "Line numbers for System(System.pas) segment .text\r\n"
    "\r\n"
    "   100 0001:00000010   101 0001:00000020\r\n"
    "\r\n"
    "Line numbers for Unit1(Unit1.pas) segment .text\r\n"
    "\r\n"
    "    28 0001:00000110    29 0001:00000118    30 0001:00000116    31 0001:00000120\r\n"
    "    99 0002:00000124\r\n"
    "\r\n"
    "Line numbers for Unit2(Unit2.pas) segment .text\r\n"
    "\r\n"
    "    12 0001:00000100    40 0001:00000130\r\n";

TEST(TZLMapScanner, LooksUpSegmentsProceduresLinesAndSources) {
  const TZLMapScanner scanner(kMap);
  struct Case {
    std::uint32_t offset;
    const char* unit;
    const char* procedure;
    std::uint32_t procedureDistance;
    std::int32_t line;
    const char* source;
  };
  const Case cases[] = {
      {0x010, "System", "System.@HandleFinally", 0, 100, "System.pas"},
      {0x0FF, "System", "System.@HandleFinally", 0xEF, 101, "System.pas"},
      {0x100, "Unit1", "Unit1.Unit1", 0, 0, ""},
      {0x117, "Unit1", "Unit1.TForm1.Button1Click", 7, 28, "Unit1.pas"},
      {0x11C, "Unit1", "Unit1.TForm1.Button1Click", 0xC, 29, "Unit1.pas"},
      {0x17F, "Unit1", "Unit1.TForm1.Button1Click", 0x6F, 40, "Unit2.pas"},
  };
  for (const Case& c : cases) {
    // Tags any failure inside the loop with the offset being checked.
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(scanner.UnitNameAt(c.offset), c.unit);
    const std::optional<NameAtOffset> procedure = scanner.ProcedureNameAt(c.offset);
    ASSERT_TRUE(procedure);
    EXPECT_EQ(procedure->name, c.procedure);
    EXPECT_EQ(procedure->distance, c.procedureDistance);
    EXPECT_EQ(scanner.LineNumberAt(c.offset).line, c.line);
    EXPECT_EQ(scanner.SourceNameAt(c.offset), c.source);
  }
  // The last byte of the code segment belongs to Unit1; the byte after it to nothing.
  EXPECT_EQ(scanner.UnitStartAt(0x17F), 0x100u);
  // Unit1's detailed segment starts at 0x100 with length 0x80, so 0x180 is the first offset past
  // it.
  EXPECT_EQ(scanner.UnitStartAt(0x180), std::nullopt);
  EXPECT_EQ(scanner.UnitNameAt(0x180), "");
  EXPECT_FALSE(scanner.ProcedureNameAt(0x180));
  // 30 at 0x116 is below 29 at 0x118, 99 lies in segment 2 and 12 at 0x100 is below the last
  // accepted offset although it starts a new block: all three are dropped.
  EXPECT_EQ(scanner.lineErrors(), 3u);
  // With 30 at 0x116 dropped, 0x11F falls back to 29 at 0x118: 0x11F - 0x118 = 7.
  EXPECT_EQ(scanner.LineNumberAt(0x11F).line, 29);
  EXPECT_EQ(scanner.LineNumberAt(0x11F).distance, 7u);
  // Unit2's source name is pending until its first accepted pair (40 at 0x130).
  EXPECT_EQ(scanner.SourceNameAt(0x130), "Unit2.pas");
}

TEST(TZLMapScanner, TextWithoutHeadersOrDamagedGivesEmptyTables) {
  // Each text stops partway through a header or an entry; the 700-character prefix cuts kMap off
  // somewhere inside it.
  const std::string damaged[] = {
      "",
      "Detailed map of segments\n 0001:",
      "Detailed map of segments\n 0001:00000000 FFFFFFFF M=",
      std::string(kMap).substr(0, 700),
      "Line numbers for",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    const TZLMapScanner scanner(text);
    // The offsets cover zero, offsets inside the undamaged map's units and the largest offset, so
    // both ends are probed.
    for (std::uint32_t offset : {0u, 0x10u, 0x117u, 0xFFFFFFFFu}) {
      test::lookUpOutsideUnitsFindsNothing(scanner, offset);
    }
  }
  // Even offset 0 in empty text names no unit.
  EXPECT_EQ(TZLMapScanner("").UnitNameAt(0), "");
}

}  // namespace
}  // namespace zentralog
