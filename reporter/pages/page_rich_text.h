// The rich text of the General, Assembler and CPU pages: the report text escaped, coloured
// line by line and framed by a document header with its font and colour tables.
//
// Colours: 1 RGB(0,100,100), 2 black, 3 RGB(40,40,40), 4 RGB(0,0,160), 5 RGB(160,0,0),
// 6 RGB(80,80,80), 7 RGB(0,100,0). Text bytes are passed through as they are (UTF-8 here);
// backslashes and braces are escaped and every CR LF ends a paragraph with "\par".
#ifndef REPORTER_PAGES_PAGE_RICH_TEXT_H_
#define REPORTER_PAGES_PAGE_RICH_TEXT_H_

#include <string>
#include <string_view>

#include "reporter/pages/report_pages_data.h"

namespace zentralog {

// The first line (the product line) bold in colour 1; section titles bold in colour 3,
// their rules in colour 3; in a field line the item number in colour 5, the label through
// its colon in colour 2 and the value in colour 4.
std::string generalPageRichText(std::string_view text, const PageFonts& fonts);

// Instruction lines: the address column in colour 5, the mnemonic bold in colour 4, the
// operands in colour 7; from the first ";" on (comments) colour 6.
std::string assemblerPageRichText(std::string_view text, const PageFonts& fonts);

// Title and rule in colour 3, register values in colour 4; the stack and dump titles start
// a paragraph with a tab stop at `tabStopTwips` (15 × the pixel width of the stack column
// in the text font), their rule and each dump line are split by a tab there; dump values
// in colour 4, the character column in colour 5.
std::string cpuPageRichText(std::string_view text, const PageFonts& fonts, int tabStopTwips);

// How many "-" the stack column of the CPU page is wide: the tab stop is measured on them.
inline constexpr std::size_t kCpuStackColumnWidth = 37;

}  // namespace zentralog

#endif  // REPORTER_PAGES_PAGE_RICH_TEXT_H_
