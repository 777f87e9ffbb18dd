/*
 * Collects numbered report sections as raw text and lays them out only when Render is called.
 * AddHeader and AddField append to text_ a header, a placeholder rule "-" and unaligned field
 * lines, counting header and field numbers as they go. Render splits the text at empty lines into
 * blocks, drops each block holding only a header and its rule, and aligns the rest with
 * alignBlock. Render works on a copy, so text_ stays as built.
 */
#include "reporter/report/log_item.h"

#include <algorithm>
#include <vector>

#include "reporter/log/log_text.h"

namespace zentralog {

namespace {

// Aligns the block lines[first, end) (a header, its rule line and its fields) in place.
void alignBlock(std::vector<std::string>& lines, std::size_t first, std::size_t end) {
  std::size_t longest = 0;
  std::size_t colon = 1;  // 1-based position of the rightmost ": "
  for (std::size_t i = first; i < end; ++i) {
    longest = std::max(longest, lines[i].size());
    const std::size_t at = lines[i].find(": ");
    if (at != std::string::npos) {
      colon = std::max(colon, at + 1);
    }
  }
  // Field lines start two lines below the header. Example: ": " at indexes 14 and 20 make colon
  // 21, so the first line gets 6 blanks before its ": ". A line without ": ", such as a
  // continuation of a multi-line value, is indented by the whole column.
  for (std::size_t i = first + 2; i < end; ++i) {
    std::string& line = lines[i];
    const std::size_t at = line.find(": ");
    if (at == std::string::npos) {
      line.insert(0, colon, ' ');
    } else if (at + 1 < colon) {
      line.insert(at, colon - at - 1, ' ');
    }
    longest = std::max(longest, line.size());
  }
  if (end - first >= 2) {
    lines[first + 1] = std::string(longest, '-');
  }
}

}  // namespace

TLogItem::TLogItem(int firstHeaderNumber) : headerNumber_(firstHeaderNumber) {}

void TLogItem::AddHeader(std::string_view title) {
  ++headerNumber_;
  fieldNumber_ = 0;
  if (!text_.empty()) {
    text_ += "\r\n\r\n";
  }
  text_ += title;
  // The placeholder keeps the rule line non-empty, so Render sees the header, the rule and the
  // fields as one block.
  text_ += ":\r\n-";
}

void TLogItem::AddField(std::string_view label, std::string_view value, bool visible) {
  // The field is counted before the visibility test, so hiding a field leaves the numbers of the
  // others unchanged.
  ++fieldNumber_;
  if (!visible) {
    return;
  }
  text_ += "\r\n  " + std::to_string(headerNumber_) + "." + std::to_string(fieldNumber_) + " ";
  text_ += label;
  text_ += ": ";
  text_ += encodeItemValue(value);
}

std::string TLogItem::Render() const {
  std::vector<std::string> lines;
  for (const std::string_view line : splitLines(text_)) {
    lines.emplace_back(line);
  }
  // This empty sentinel line ends the last block like the others; it is removed again after the
  // loop.
  lines.emplace_back();
  std::size_t first = 0;
  while (first < lines.size()) {
    std::size_t end = first;
    while (end < lines.size() && !lines[end].empty()) {
      ++end;
    }
    if (end == first) {
      ++first;
      continue;
    }
    if (end - first == 2) {
      // Only the header and its rule: the section and the empty line after it go.
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, lines.size())));
      // first stays where it is, because the next block has moved up to this index.
      continue;
    }
    alignBlock(lines, first, end);
    first = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  std::string rendered;
  for (const std::string& line : lines) {
    rendered += line;
    rendered += kLineBreak;
  }
  return rendered;
}

}  // namespace zentralog
