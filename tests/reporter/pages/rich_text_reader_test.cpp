// The pages' rich text read back into a document: texts, colours, bold and tab stops.
#include "reporter/pages/rich_text_reader.h"

#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>

#include "reporter/config/zentra_module_options.h"
#include "reporter/pages/page_rich_text.h"
#include "reporter/report/report_sections.h"

namespace zentralog {
namespace {

// Fonts shared by the tests; the first test expects the general page's field text in the second
// family at point size 8.
const PageFonts kFonts{"Verdana", "Lucida Console", "Tahoma", 8, 0};

struct TextRun {
  QString text;
  QColor colour;
  bool bold;
};

// The formatted runs of block `number`.
std::vector<TextRun> runsOf(const QTextDocument& document, int number) {
  std::vector<TextRun> runs;
  const QTextBlock block = document.findBlockByNumber(number);
  // Each fragment is a span of one character format, so neighbouring characters that share a
  // format come back as a single run.
  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QTextCharFormat format = fragment.fragment().charFormat();
    // Bold means weight exactly QFont::Bold; any other weight counts as not bold.
    runs.push_back({fragment.fragment().text(), format.foreground().color(),
                    format.fontWeight() == QFont::Bold});
  }
  return runs;
}

TEST(RichTextReader, GeneralPageReadsBackItsTextAndColours) {
  // CRLF ends, braces, a backslash and a non-ASCII letter all need escaping on the way out; each
  // CRLF comes back as one paragraph break.
  const std::string text =
      "ZentraLog 6.0.6\r\n\r\nApplication:\r\n-----\r\n  1.1 Message : a {b} \\ c é\r\n";
  QTextDocument document;
  ASSERT_TRUE(readRichText(generalPageRichText(text, kFonts), document));
  EXPECT_EQ(document.toPlainText(),
            "ZentraLog 6.0.6\n\nApplication:\n-----\n  1.1 Message : a {b} \\ c é\n");

  // Block 0 is the title line; one run means the whole title carries a single format.
  const std::vector<TextRun> title = runsOf(document, 0);
  ASSERT_EQ(title.size(), 1U);
  EXPECT_EQ(title[0].colour, QColor(0, 100, 100));
  EXPECT_TRUE(title[0].bold);

  // Block 4 is the field line, split into its number, its label up to the colon and its value,
  // each in its own colour.
  const std::vector<TextRun> field = runsOf(document, 4);
  ASSERT_EQ(field.size(), 3U);
  EXPECT_EQ(field[0].text, "  1.1");
  EXPECT_EQ(field[0].colour, QColor(160, 0, 0));
  EXPECT_EQ(field[1].text, " Message :");
  EXPECT_EQ(field[1].colour, QColor(0, 0, 0));
  EXPECT_EQ(field[2].text, " a {b} \\ c é");
  EXPECT_EQ(field[2].colour, QColor(0, 0, 160));
  EXPECT_FALSE(field[2].bold);

  const QTextCharFormat format = document.findBlockByNumber(4).begin().fragment().charFormat();
  EXPECT_EQ(format.fontPointSize(), 8.0);
  EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Lucida Console"});
  EXPECT_TRUE(format.fontFixedPitch());
}

TEST(RichTextReader, CpuPageHasItsTabStop) {
  TZentraModuleOptions options("", false);
  CapturedReport report;
  // The dump is shown with a saved context only.
  report.context.emplace().full = true;
  ReportMemoryDump dump;
  // With 128 zero stack bytes and 256 bytes of 0x41, the dump line starts with a zero address and
  // stack word, and the memory column after the tab shows 41 bytes.
  dump.stack.assign(128, 0);
  dump.memory.assign(256, 0x41);
  report.dump = dump;
  QTextDocument document;
  // The value 4500 handed to the page is expected to read back as one tab stop at 300.0.
  ASSERT_TRUE(
      readRichText(cpuPageRichText(composeCpuSection(report, options), kFonts, 4500), document));
  const QTextBlock titles = document.findBlockByNumber(7);
  EXPECT_EQ(titles.text(), "Stack:\tMemory Dump:");
  ASSERT_EQ(titles.blockFormat().tabPositions().size(), 1);
  EXPECT_EQ(titles.blockFormat().tabPositions()[0].position, 300.0);
  // The stop holds for the paragraphs that follow.
  const QTextBlock dumpLine = document.findBlockByNumber(9);
  EXPECT_EQ(dumpLine.blockFormat().tabPositions().size(), 1);
  EXPECT_TRUE(
      dumpLine.text().startsWith("0000000000000000: 0000000000000000\t0000000000000000: 41"));
  EXPECT_EQ(runsOf(document, 9).back().colour, QColor(160, 0, 0));
}

TEST(RichTextReader, SkipsUnknownWordsAndStarredGroups) {
  QTextDocument document;
  // Traced: the starred group is dropped whole, the unknown word, its parameter and the space
  // after it yield nothing, \~ adds no character, \'e9 gives é and \par a line break.
  ASSERT_TRUE(readRichText("{\\rtf1{\\*\\generator x;}\\unknown12 a\\~b\\'e9\\par c}", document));
  EXPECT_EQ(document.toPlainText(), "abé\nc");
}

TEST(RichTextReader, RejectsWhatIsNotADocument) {
  struct Case {
    const char* name;
    const char* rtf;
    const char* shown;
  };
  // Each case pairs input the reader must reject with the plain text the document still holds
  // afterwards, so a failed read keeps what it had read so far.
  const Case kCases[] = {
      {"plain text", "hello", ""},
      {"unclosed group", "{\\rtf1 abc{\\b def", "abcdef"},
      {"closes too often", "{\\rtf1 abc}}", "abc"},
      {"text after the end", "{\\rtf1 abc} more", "abc"},
      {"cut in an escape", "{\\rtf1 abc\\", "abc"},
      {"cut in a hex character", "{\\rtf1 abc\\'4", "abc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    EXPECT_FALSE(readRichText(c.rtf, document));
    EXPECT_EQ(document.toPlainText(), c.shown);
  }
}

}  // namespace
}  // namespace zentralog
