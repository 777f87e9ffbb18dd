/*
 * Parses and edits the text form of the log: entries are separated by four CR LF line breaks, and
 * an item is a line of two blanks, its key, a blank, a caption and ": ", followed by continuation
 * lines that are neither empty nor item lines. Multi-line values are stored encoded: ": " becomes
 * ":_", a blank line becomes ".", and continuation lines are indented under the value's first
 * column; readItemValue undoes this. findItem locates an item's value span, and reading, prefix
 * matching and writing of items all build on it.
 */
#include "reporter/log/log_text.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "reporter/support/replace_all.h"

namespace zentralog {

namespace {

// Separator between entries: each entry keeps three of these line breaks and wholeText adds the
// fourth.
constexpr std::string_view kEntryEnd = "\r\n\r\n\r\n\r\n";
constexpr std::string_view kThreeLineBreaks = "\r\n\r\n\r\n";
// A piece counts as an entry only if some line ends with "-" and the next starts with "|".
constexpr std::string_view kTableUnderline = "-\r\n|";

std::string_view withoutLeadingBlanks(std::string_view line) {
  // An empty or all-blank line gives npos, which min turns into an empty view.
  return line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

// Every CR without LF and every LF without CR becomes CR LF.
std::string repairLineBreaks(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Example: "a\rb\nc" becomes "a\r\nb\r\nc"; a CR as the last character also gets an LF.
    if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      repaired += kLineBreak;
    } else if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
      repaired += kLineBreak;
    } else {
      repaired += c;
    }
  }
  return repaired;
}

// Where an item's value lies in an entry: [valueStart, valueEnd), and the column of its first
// character within its line.
struct ItemExtent {
  std::size_t itemLine = 0;  // index of the item line's first character
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;
  std::size_t valueColumn = 0;
};

// A line that starts a new item: two blanks and a non-blank fourth character.
bool isItemLine(std::string_view line) {
  // Example: "  2.7 Fingerprint: x" starts an item; a line beginning with four blanks never does.
  return line.size() >= 4 && line.starts_with("  ") && line[3] != ' ';
}

bool findItem(std::string_view entry, std::string_view key, ItemExtent& extent) {
  // The leading line break keeps the entry's first line from matching, and the trailing blank
  // keeps key "2.1" from matching item "2.10".
  const std::string marker = std::string(kLineBreak) + "  " + std::string(key) + " ";
  const std::size_t item = entry.find(marker);
  if (item == std::string_view::npos) {
    return false;
  }
  const std::size_t colon = entry.find(": ", item + marker.size());
  if (colon == std::string_view::npos) {
    return false;
  }
  extent.itemLine = item + kLineBreak.size();
  extent.valueStart = colon + 2;
  // Example: for "  2.8 Count: 3" the value starts at column 13.
  extent.valueColumn = extent.valueStart - extent.itemLine;
  std::size_t end = entry.find(kLineBreak, extent.valueStart);
  // The value grows line by line until an empty line or the next item line.
  while (end != std::string_view::npos) {
    const std::size_t next = end + kLineBreak.size();
    const std::size_t nextEnd = entry.find(kLineBreak, next);
    const std::string_view line = entry.substr(
        next, nextEnd == std::string_view::npos ? std::string_view::npos : nextEnd - next);
    if (line.empty() || isItemLine(line)) {
      break;
    }
    end = nextEnd;
  }
  // Without a line break after the value, it runs to the end of the entry.
  extent.valueEnd = end == std::string_view::npos ? entry.size() : end;
  return true;
}

// The encoded value with its continuation lines moved under the value's first column.
std::string storedValue(std::string_view value, std::size_t valueColumn) {
  const std::string encoded = encodeItemValue(value);
  // Encoded continuation lines already begin with one blank, so valueColumn - 1 more put their
  // text under the first value character: column 13 gives 12 blanks plus " y".
  const std::string indent(valueColumn > 0 ? valueColumn - 1 : 0, ' ');
  std::string stored;
  bool first = true;
  for (std::string_view line : splitLines(encoded)) {
    if (!first) {
      stored += kLineBreak;
      stored += indent;
    }
    stored += line;
    first = false;
  }
  return stored;
}

}  // namespace

// "" gives one empty line; "a\r\nb\r\n" gives "a", "b" and "".
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(kLineBreak, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLineBreak.size();
  }
}

std::vector<std::string> splitLogEntries(std::string text) {
  std::vector<std::string> entries;
  // A text of five bytes or fewer yields no entries.
  if (text.size() <= 5) {
    return entries;
  }
  // Example: "x" gets three line breaks and then a fourth, while "x\r\n" already ends in four
  // after the three are added, so the last entry also ends with kEntryEnd.
  if (!text.ends_with(kThreeLineBreaks)) {
    text += kThreeLineBreaks;
  }
  if (!text.ends_with(kEntryEnd)) {
    text += kLineBreak;
  }
  text = repairLineBreaks(text);
  // A separator at the very start is skipped, so no empty first piece is made.
  std::size_t start = text.starts_with(kEntryEnd) ? kEntryEnd.size() : 0;
  while (start < text.size()) {
    const std::size_t end = text.find(kEntryEnd, start);
    // The piece keeps three of the separator's four line breaks, the form AddEntry gives new
    // entries.
    std::string piece = end == std::string::npos
                            ? text.substr(start)
                            : text.substr(start, end + kThreeLineBreaks.size() - start);
    // Blank lines before an entry (more than three between two entries) are not part of
    // it; keeping them would let them pile up with every save.
    piece.erase(0, piece.find_first_not_of("\r\n"));
    // Pieces without a table underline, such as leftover blank text, are dropped.
    if (piece.find(kTableUnderline) != std::string::npos) {
      entries.push_back(std::move(piece));
    }
    if (end == std::string::npos) {
      break;
    }
    // The next piece starts after the whole four-line-break separator.
    start = end + kEntryEnd.size();
  }
  return entries;
}

std::string encodeItemValue(std::string_view value) {
  if (value.find_first_of("\r\n") == std::string_view::npos) {
    // A value on one line is stored as is, ": " included.
    return std::string(value);
  }
  std::string colonsMarked = repairLineBreaks(value);
  // readItemValue turns every ":_" back into ": ".
  replaceAll(colonsMarked, ": ", ":_");
  std::vector<std::string_view> lines = splitLines(colonsMarked);
  // A final line break ends the last line; it starts no empty one.
  if (lines.size() > 1 && lines.back().empty()) {
    lines.pop_back();
  }
  std::string encoded;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) {
      encoded += kLineBreak;
      encoded += ' ';
    }
    // Example: "a: b\nc\n\nd" becomes "a:_b\r\n c\r\n .\r\n d".
    encoded += trimmed(line).empty() ? std::string_view(".") : line;
    first = false;
  }
  return encoded;
}

std::string readItemValue(std::string_view entry, std::string_view key) {
  ItemExtent extent;
  if (!findItem(entry, key, extent)) {
    return {};
  }
  std::string value;
  bool first = true;
  for (std::string_view line :
       splitLines(entry.substr(extent.valueStart, extent.valueEnd - extent.valueStart))) {
    if (!first) {
      value += kLineBreak;
      // Only continuation lines lose their indentation; the first line starts right after ": ".
      line = withoutLeadingBlanks(line);
    }
    // A line holding only "." stands for a blank line of the value.
    value += line == "." ? std::string_view(" ") : line;
    first = false;
  }
  replaceAll(value, ":_", ": ");
  return std::string(trimmed(value));
}

bool itemValueStartsWith(std::string_view entry, std::string_view key, std::string_view value) {
  ItemExtent extent;
  if (!findItem(entry, key, extent)) {
    return false;
  }
  // Lines are taken up to the end of the entry, not just the value, since only the first lines of
  // the wanted value are compared.
  const std::vector<std::string_view> stored = splitLines(entry.substr(extent.valueStart));
  const std::string encoded = encodeItemValue(value);
  const std::vector<std::string_view> wanted = splitLines(encoded);
  if (stored.size() < wanted.size()) {
    return false;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string_view have = i == 0 ? stored[i] : withoutLeadingBlanks(stored[i]);
    const std::string_view want = i == 0 ? wanted[i] : withoutLeadingBlanks(wanted[i]);
    // Earlier lines must match whole and only the last wanted line may be a prefix: "ab" matches a
    // stored "abc".
    if (i + 1 == wanted.size() ? !have.starts_with(want) : have != want) {
      return false;
    }
  }
  return true;
}

bool writeItemValue(std::string& entry, std::string_view key, std::string_view value,
                    std::string_view caption) {
  ItemExtent extent;
  if (findItem(entry, key, extent)) {
    entry.replace(extent.valueStart, extent.valueEnd - extent.valueStart,
                  storedValue(value, extent.valueColumn));
    entry += kLineBreak;
    return true;
  }
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  const std::string section(key.substr(0, dot + 1));
  ItemExtent last;
  bool found = false;
  for (int number = 1; number <= 19; ++number) {
    // findItem changes `last` only on success, so it ends with the highest-numbered item of the
    // section that exists.
    found = findItem(entry, section + std::to_string(number), last) || found;
  }
  if (!found) {
    return false;
  }
  // The new line goes after the line break that ends the last item's value, before the blank line
  // that ends the section.
  const std::size_t sectionEnd = entry.find("\r\n\r\n", last.valueEnd);
  if (sectionEnd == std::string::npos) {
    return false;
  }
  // The new line's ": " stands in the column of the last item's.
  const std::size_t colonColumn = last.valueColumn - 2;
  const std::size_t captionStart = 2 + key.size() + 1;
  std::string line = "  " + std::string(key) + " " + std::string(caption);
  if (colonColumn > captionStart + caption.size()) {
    line.append(colonColumn - captionStart - caption.size(), ' ');
  }
  line += ": ";
  // The value is indented for the column where it starts on the new line.
  line += storedValue(value, line.size());
  line += kLineBreak;
  entry.insert(sectionEnd + kLineBreak.size(), line);
  return true;
}

}  // namespace zentralog
