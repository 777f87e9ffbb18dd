// The rich text of the General, Assembler and CPU pages, byte for byte.
#include "reporter/pages/page_rich_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reporter/config/zentra_module_options.h"
#include "reporter/report/report_sections.h"

namespace zentralog {
namespace {

using ::testing::HasSubstr;

// Only the second face, the size and the charset reach the expected output: Lucida Console becomes
// \f0, 8 points become \fs16 because RTF sizes count half-points, and charset 0 becomes
// \fcharset0.
const PageFonts kFonts{"Verdana", "Lucida Console", "Tahoma", 8, 0};

// The colour table opens with an empty default entry, so \cf1 to \cf7 select the seven listed
// colours in order.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 "
    "Lucida Console;}}\r\n"
    "{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;"
    "\\red0\\green0\\blue160;\\red160\\green0\\blue0;\\red80\\green80\\blue80;"
    "\\red0\\green100\\blue0;}\r\n"
    "\\f0\\fs16\r\n";

// An item line is split at the end of its first word and again at its first colon. The indent and
// that word take \cf5, the rest through the colon takes \cf2, and the value takes \cf4, so 10:20
// stays whole. A line ending in a colon becomes a bold \cf3 heading, and a continuation line gets
// no colour code. C:\{x} is escaped to C:\\\{x\}.
TEST(PageRichText, GeneralPage) {
  const std::string text =
      "ZentraLog 6.0.6\r\n"
      "\r\n"
      "Application:\r\n"
      "-----------------------------\r\n"
      "  1.1 Start Date      : Tue, 8 Dec 2026\r\n"
      "  1.10 Parameters     : C:\\{x}\r\n"
      "                        second\r\n"
      "Odd line: time 10:20\r\n";
  EXPECT_EQ(generalPageRichText(text, kFonts),
            kHeader +
                "\\cf1 \\b ZentraLog 6.0.6\\b0\\par\r\n"
                "\\par\r\n"
                "\\cf3 \\b Application:\\b0\\par\r\n"
                "\\cf3 -----------------------------\\par\r\n"
                "\\cf5   1.1\\cf2  Start Date      :\\cf4  Tue, 8 Dec 2026\\par\r\n"
                "\\cf5   1.10\\cf2  Parameters     :\\cf4  C:\\\\\\{x\\}\\par\r\n"
                "                        second\\par\r\n"
                "\\cf5 Odd\\cf2  line:\\cf4  time 10:20\\par\r\n"
                "}");
}

TEST(PageRichText, GeneralPageInAnotherCharset) {
  const PageFonts fonts{"MS Sans Serif", "Courier New", "Courier New", 10, 204};
  // Only the font line and \fs20 for 10 points change, and the code page and language stay as in
  // kHeader. With no trailing newline, the single line ends in \b0 and the closing brace, with no
  // \par.
  EXPECT_EQ(generalPageRichText("ZentraLog 6.0.6", fonts),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1"
            "\\fcharset204 Courier New;}}\r\n" +
                kHeader.substr(kHeader.find("{\\colortbl"),
                               kHeader.find("\\f0\\fs") - kHeader.find("{\\colortbl")) +
                "\\f0\\fs20\r\n\\cf1 \\b ZentraLog 6.0.6\\b0}");
}

// The address keeps one of the two following spaces in \cf5, and the mnemonic is bold \cf4 with
// the other space. Operands are \cf7, while comment lines and a trailing ; comment are \cf6.
TEST(PageRichText, AssemblerPage) {
  const std::string text =
      "; main.cpp.Fail (Line=12 - Offset=3)\r\n"
      "; -----------------------------------\r\n"
      "0000000000401A28  push    rbp\r\n"
      "0000000000401A2B  mov     eax, dword ptr [rbx]  ; <-- EXCEPTION\r\n"
      "0000000000401A2D  ret";
  EXPECT_EQ(assemblerPageRichText(text, kFonts),
            kHeader +
                "\\cf6 ; main.cpp.Fail (Line=12 - Offset=3)\\par\r\n"
                "\\cf6 ; -----------------------------------\\par\r\n"
                "\\cf5 0000000000401A28 \\cf4 \\b  push\\b0\\cf7     rbp\\par\r\n"
                "\\cf5 0000000000401A2B \\cf4 \\b  mov\\b0\\cf7      eax, dword ptr [rbx]  "
                "\\cf6 ; <-- EXCEPTION\\par\r\n"
                "\\cf5 0000000000401A2D \\cf4 \\b  ret\\b0}");
}

TEST(PageRichText, CpuPage) {
  TZentraModuleOptions options("", false);
  CapturedReport report;
  platform::SavedContext context;
  context.rax = 0x1122334455667788;
  context.r12 = 0xC;
  context.full = true;
  report.context = context;
  ReportMemoryDump dump;
  dump.stackAddress = 0x7FFC0000;
  dump.stack.assign(128, 0);
  dump.memoryAddress = 0x401A2B;
  dump.memory.assign(256, 0x41);
  dump.memory[0] = '\\';
  dump.memory[1] = '{';
  report.dump = dump;
  const std::string rtf = cpuPageRichText(composeCpuSection(report, options), kFonts, 3885);

  const std::string zero(16, '0');
  const std::string value = "\\cf4 " + zero + "\\cf2 ";
  EXPECT_THAT(rtf, HasSubstr(kHeader +
                             "\\cf3 \\b Registers:\\b0\\cf2 \\par\r\n"
                             "\\cf3 -----------------------------\\cf2 \\par\r\n"
                             "RAX: \\cf4 1122334455667788\\cf2    RDI: " +
                             value + "   R8 : " + value + "   R12: \\cf4 000000000000000C\\cf2 " +
                             "   RBP: " + value + "\\par\r\n"));
  // The 3885 passed above becomes the \tx3885 tab stop for the Memory Dump column. The dash widths
  // match the columns: 18 characters of address and colon plus one 16-digit value give 34. For the
  // dump, 18 plus 47 characters of hex for 16 bytes, two spaces and 16 characters give 83.
  EXPECT_THAT(
      rtf, HasSubstr("\\par\r\n\\par\r\n"
                     "\\pard\\tx3885\\cf3 \\b Stack:\\tab Memory Dump:\\b0\\cf2 \\par\r\n"
                     "\\cf3 " +
                     std::string(34, '-') + "\\tab " + std::string(83, '-') + "\\cf2 \\par\r\n"));
  EXPECT_THAT(rtf, HasSubstr("\\par\r\n000000007FFC0000: \\cf4 " + zero +
                             "\\cf2 \\tab 0000000000401A2B: \\cf4 5C 7B 41 41 41 41 41 41 41 41 "
                             "41 41 41 41 41 41\\cf5   \\\\\\{AAAAAAAAAAAAAA\\cf2 \\par\r\n"));
  EXPECT_TRUE(rtf.ends_with("AAAAAAAAAAAAAAAA\\cf2 \\par\r\n}"));
}

TEST(PageRichText, CpuPageWithoutContextOrDump) {
  TZentraModuleOptions options("", false);
  const std::string rtf = cpuPageRichText(composeCpuSection(CapturedReport{}, options), kFonts, 1);
  const std::string unknown = "\\cf4 ????            \\cf2 ";
  EXPECT_THAT(rtf, HasSubstr("\\par\r\nRDX: " + unknown + "   RIP: " + unknown +
                             "   R11: " + unknown + "   R15: " + unknown + "\\par\r\n"));
  EXPECT_TRUE(rtf.ends_with("\\cf2 \\par\r\n}"));
}

}  // namespace
}  // namespace zentralog
