// Line mark-up of the rich-text pages.
#include "reporter/pages/page_rich_text.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "reporter/log/log_text.h"

namespace zentralog {

namespace {

constexpr std::string_view kBoldOn = "\\b ";
constexpr std::string_view kBoldOff = "\\b0";
constexpr std::string_view kTab = "\\tab ";

// Widths of the 64-bit texts: an address or register value has 16 hexadecimal digits.
constexpr std::size_t kHexDigits = 16;
// Assembler lines: the address and a blank, then the instruction.
constexpr std::size_t kInstructionColumn = kHexDigits + 1;
// Dump lines: "stack: value   memory: 16 bytes, a blank, 16 characters".
constexpr std::size_t kStackValueColumn = kHexDigits + 2;
// In the worked layout, the stack value runs from column 18 to 34, where a three-blank gap begins.
// The memory address starts at 37 and its bytes at 55, after the ": ". The blank before the
// character column is at 55 + 47 = 102.
constexpr std::size_t kDumpGapColumn = kStackValueColumn + kHexDigits;
constexpr std::size_t kMemoryAddressColumn = kDumpGapColumn + 3;
constexpr std::size_t kBytesColumn = kMemoryAddressColumn + kHexDigits + 2;
constexpr std::size_t kCharactersBlankColumn = kBytesColumn + 16 * 3 - 1;

// Selects colour table entry `number`; the trailing blank ends the control word.
std::string colour(int number) {
  return "\\cf" + std::to_string(number) + " ";
}

// Each backslash and brace gets a backslash before it, so that report text cannot open groups or
// control words.
std::string escaped(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (const char c : line) {
    if (c == '\\' || c == '{' || c == '}') {
      text += '\\';
    }
    text += c;
  }
  return text;
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text += part;
  }
  return text;
}

using LineMarkup = std::function<std::string(std::string_view line, std::size_t number)>;

// Writes the header with the text face, the charset and the seven-colour table, and sets the size
// in half points: 8 points gives \fs16. Each line is marked up with its 1-based number. \par
// separates lines rather than ending them, so a text ending in CR LF yields a final empty line.
std::string document(std::string_view text, const PageFonts& fonts, const LineMarkup& markup) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset" +
      std::to_string(fonts.charset) + " " + fonts.textFace +
      ";}}\r\n"
      "{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;"
      "\\red0\\green0\\blue160;\\red160\\green0\\blue0;\\red80\\green80\\blue80;"
      "\\red0\\green100\\blue0;}\r\n"
      "\\f0\\fs" +
      std::to_string(2 * fonts.basePointSize) + "\r\n";
  const std::vector<std::string_view> lines = splitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines are escaped before markup, so every column position the markup functions use counts
    // escape backslashes; a backslash or brace early in a line shifts later columns.
    rtf += markup(escaped(lines[i]), i + 1);
    if (i + 1 < lines.size()) {
      rtf += "\\par\r\n";
    }
  }
  return rtf + "}";
}

std::string generalLine(std::string_view line, std::size_t number) {
  // The first line is the product line. A line whose first colon is its last character counts as a
  // section title.
  if (number == 1) {
    return cat({colour(1), kBoldOn, line, kBoldOff});
  }
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && colon + 1 == line.size()) {
    return cat({colour(3), kBoldOn, line, kBoldOff});
  }
  if (line.starts_with('-')) {
    return cat({colour(3), line});
  }
  const std::size_t field = line.find(": ");
  if (field == std::string_view::npos) {
    return std::string(line);
  }
  // The item number ends at the first blank after its second character ("  1.12 Label").
  const std::size_t numberEnd = std::min(line.find(' ', 2), field);
  // In "  1.12 Label: x", numberEnd is 6: "  1.12" goes in colour 5, " Label:" in colour 2 and "
  // x" in colour 4.
  return cat({colour(5), line.substr(0, numberEnd), colour(2),
              line.substr(numberEnd, field + 1 - numberEnd), colour(4), line.substr(field + 1)});
}

// A line starting with ';' is entirely a comment. Otherwise the code before the first ';' is split
// into the address with its blank (17 characters), the word after it and the rest.
std::string assemblerLine(std::string_view line, std::size_t) {
  if (line.starts_with(';')) {
    return cat({colour(6), line});
  }
  const std::size_t comment = line.find(';');
  const std::string_view code = line.substr(0, comment);
  std::string text = cat({colour(5), code.substr(0, kInstructionColumn)});
  if (code.size() > kInstructionColumn) {
    // The search starts one past column 17, so the mnemonic is at least one character long even
    // when column 17 holds a blank.
    const std::size_t blank = code.find(' ', kInstructionColumn + 1);
    text += cat({colour(4), kBoldOn,
                 code.substr(kInstructionColumn, blank == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : blank - kInstructionColumn),
                 kBoldOff});
    if (blank != std::string_view::npos) {
      text += cat({colour(7), code.substr(blank)});
    }
  }
  if (comment != std::string_view::npos) {
    text += cat({colour(6), line.substr(comment)});
  }
  return text;
}

// "RAX: 0000000000000001   RDI: ...": every value after a ": " in colour 4.
std::string registerLine(std::string_view line) {
  // After each ": ", up to 16 characters go in colour 4 and scanning resumes after them; a value
  // cut short by the line's end is taken as it is.
  std::string text;
  std::size_t at = 0;
  for (std::size_t colon = line.find(": "); colon != std::string_view::npos;
       colon = line.find(": ", at)) {
    text += line.substr(at, colon + 2 - at);
    at = std::min(line.size(), colon + 2 + kHexDigits);
    text += cat({colour(4), line.substr(colon + 2, kHexDigits), colour(2)});
  }
  return text + std::string(line.substr(at));
}

// The dump layout is recognised by its separators: ": " at 16, three blanks at 34 and ": " at 53,
// in a line longer than 102 characters.
bool isDumpLine(std::string_view line) {
  return line.size() > kCharactersBlankColumn && line.substr(kHexDigits, 2) == ": " &&
         line.substr(kDumpGapColumn, 3) == "   " && line.substr(kBytesColumn - 2, 2) == ": ";
}

std::string dumpLine(std::string_view line) {
  if (!isDumpLine(line)) {
    return std::string(line);
  }
  // The gap between the stack value and the memory address becomes a tab, so the memory part
  // starts at the tab stop. The blank before the characters and the characters themselves go in
  // colour 5.
  return cat({line.substr(0, kStackValueColumn), colour(4),
              line.substr(kStackValueColumn, kHexDigits), colour(2), kTab,
              line.substr(kMemoryAddressColumn, kBytesColumn - kMemoryAddressColumn), colour(4),
              line.substr(kBytesColumn, kCharactersBlankColumn - kBytesColumn), colour(5),
              line.substr(kCharactersBlankColumn), colour(2)});
}

std::string cpuLine(std::string_view line, std::size_t number, int tabStopTwips) {
  constexpr std::size_t kTitle = 1, kTitleRule = 2, kFirstRegisters = 3, kLastRegisters = 6,
                        kDumpTitles = 8, kDumpRules = 9, kFirstDump = 10;
  if (number == kTitle) {
    return cat({colour(3), kBoldOn, line, kBoldOff, colour(2)});
  }
  if (number == kTitleRule) {
    return cat({colour(3), line, colour(2)});
  }
  if (number >= kFirstRegisters && number <= kLastRegisters) {
    return registerLine(line);
  }
  if (number == kDumpTitles) {
    const std::string_view stackTitle = line.substr(0, kCpuStackColumnWidth);
    const std::string_view dumpTitle = line.substr(std::min(line.size(), kCpuStackColumnWidth));
    // \pard resets paragraph formatting and \tx sets the tab stop, which carries over to the
    // following paragraphs; the rules and dump lines rely on this.
    return cat({"\\pard\\tx", std::to_string(tabStopTwips), colour(3), kBoldOn, trimmed(stackTitle),
                kTab, trimmed(dumpTitle), kBoldOff, colour(2)});
  }
  if (number == kDumpRules) {
    std::string rules(line);
    // A tab replaces the gap only when three blanks sit at column 34; rules of any other shape
    // stay whole.
    if (rules.size() >= kDumpGapColumn + 3 && rules.compare(kDumpGapColumn, 3, "   ") == 0) {
      rules.replace(kDumpGapColumn, 3, kTab);
    }
    return cat({colour(3), rules, colour(2)});
  }
  if (number >= kFirstDump) {
    return dumpLine(line);
  }
  return std::string(line);
}

}  // namespace

std::string generalPageRichText(std::string_view text, const PageFonts& fonts) {
  return document(text, fonts, generalLine);
}

std::string assemblerPageRichText(std::string_view text, const PageFonts& fonts) {
  return document(text, fonts, assemblerLine);
}

std::string cpuPageRichText(std::string_view text, const PageFonts& fonts, int tabStopTwips) {
  // Captures the tab stop so that cpuLine fits the LineMarkup signature.
  return document(text, fonts, [tabStopTwips](std::string_view line, std::size_t number) {
    return cpuLine(line, number, tabStopTwips);
  });
}

}  // namespace zentralog
