/*
 * Parses linker map text once, in the constructor, walking its sections in a fixed order: the
 * segment list (skipped), the detailed segments, the publics by name (skipped), the publics by
 * value, and then consecutive line-number blocks. Only segment 1 entries are kept, as offsets
 * paired with text positions; names are cut from the kept text only when asked for, by nameAt. A
 * lookup finds the segment that holds the offset, then binary-searches a sorted table. It rejects
 * an entry that lies before that segment's start.
 */
#include "reporter/debuginfo/map_scanner.h"

#include <algorithm>
#include <array>

namespace zentralog {

namespace {

// Each line-number block starts with this text, and blocks are read for as long as the next line
// starts with it.
constexpr std::string_view kLineNumbersPrefix = "Line numbers for";

// A space or a control character from 9 to 13 (tab, line feed, vertical tab, form feed, carriage
// return).
bool isBlank(char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for any other character, which ends the digit loop in hex().
int hexValue(char c) {
  if (isDigit(c)) {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Each word occurs in the line, the first occurrence of each after that of the previous.
bool matchesHeader(std::string_view line, const std::array<std::string_view, 4>& words) {
  // Each word is found at its first occurrence, and each later word must start strictly after the
  // previous one. The first word may lie anywhere in the line.
  std::size_t previous = 0;
  bool first = true;
  for (std::string_view word : words) {
    const std::size_t at = line.find(word);
    if (at == std::string_view::npos || (!first && at <= previous)) {
      return false;
    }
    previous = at;
    first = false;
  }
  return true;
}

}  // namespace

// A position in the map text with the token readers of the format.
class TZLMapScanner::Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::size_t position() const { return position_; }

  void skipBlanks() {
    while (position_ < text_.size() && isBlank(text_[position_])) {
      ++position_;
    }
  }
  bool nextIsDigit() {
    skipBlanks();
    return position_ < text_.size() && isDigit(text_[position_]);
  }
  bool startsWith(std::string_view prefix) {
    skipBlanks();
    return text_.substr(position_).starts_with(prefix);
  }
  void advance(std::size_t count) { position_ = std::min(text_.size(), position_ + count); }

  // Reads hex digits and an optional H suffix; the value wraps modulo 2^32. With no digits it
  // returns 0, having skipped only the blanks.
  std::uint32_t hex() {
    skipBlanks();
    std::uint32_t value = 0;
    while (position_ < text_.size() && hexValue(text_[position_]) >= 0) {
      value = value * 16 + static_cast<std::uint32_t>(hexValue(text_[position_++]));
    }
    if (position_ < text_.size() && (text_[position_] == 'H' || text_[position_] == 'h')) {
      ++position_;
    }
    return value;
  }
  // Wraps modulo 2^32 like hex().
  std::uint32_t decimal() {
    skipBlanks();
    std::uint32_t value = 0;
    while (position_ < text_.size() && isDigit(text_[position_])) {
      value = value * 10 + static_cast<std::uint32_t>(text_[position_++] - '0');
    }
    return value;
  }
  // "0001:0000A2F0" gives segment 1 and offset 0xA2F0; without a colon, the offset is 0.
  Address address() {
    Address result{hex(), 0};
    if (position_ < text_.size() && text_[position_] == ':') {
      ++position_;
      result.offset = hex();
    }
    return result;
  }
  // The position where the next name starts; the cursor moves past it.
  std::size_t name() {
    // At the end of the text, or before a line break, this returns the current position, so the
    // name read from it is empty or the following text.
    skipBlanks();
    const std::size_t start = position_;
    while (position_ < text_.size() && !isBlank(text_[position_])) {
      ++position_;
    }
    return start;
  }
  std::string_view restOfLine() const {
    const std::size_t end = text_.find('\n', position_);
    // The line excludes its "\n" but keeps a "\r" before it.
    return text_.substr(position_, end == std::string_view::npos ? end : end - position_);
  }
  void skipLine() {
    const std::size_t end = text_.find('\n', position_);
    position_ = end == std::string_view::npos ? text_.size() : end + 1;
  }
  // Skips lines up to and including the first that matches the header. A section that is
  // missing leaves the cursor where it was, so the later sections are still found.
  bool findHeader(const std::array<std::string_view, 4>& words) {
    // Searches from the current position only, so a header earlier in the text than the previous
    // section is not found.
    const std::size_t start = position_;
    while (position_ < text_.size()) {
      const std::string_view line = restOfLine();
      skipLine();
      if (matchesHeader(line, words)) {
        return true;
      }
    }
    position_ = start;
    return false;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Scans at once; the base keeps the text, so every stored position stays valid for nameAt.
TZLMapScanner::TZLMapScanner(std::string text) : TZLAbstractMapParser(std::move(text)) {
  scan();
}

void TZLMapScanner::scan() {
  Cursor cursor(text());
  // Each row of the first segment list is an address, a length, a name and a class, all read and
  // discarded. The loop ends at the first line that does not start with a digit.
  if (cursor.findHeader({"Start", "Length", "Name", "Class"})) {
    while (cursor.nextIsDigit()) {
      cursor.address();
      cursor.hex();
      cursor.name();
      cursor.name();
    }
  }
  if (cursor.findHeader({"Detailed", "map", "of", "segments"})) {
    readSegments(cursor);
  }
  // Publics by name are read only to get past them.
  if (cursor.findHeader({"Address", "Publics", "by", "Name"})) {
    while (cursor.nextIsDigit()) {
      cursor.address();
      cursor.name();
    }
  }
  if (cursor.findHeader({"Address", "Publics", "by", "Value"})) {
    readPublicsByValue(cursor);
  }
  while (cursor.startsWith(kLineNumbersPrefix)) {
    readLineNumbers(cursor);
  }
  // The linker lists publics by value; sorting keeps the binary search sound on any text.
  std::stable_sort(procedures_.begin(), procedures_.end(),
                   [](const OffsetEntry& a, const OffsetEntry& b) { return a.offset < b.offset; });
  procedures_.shrink_to_fit();
  lines_.shrink_to_fit();
  sources_.shrink_to_fit();
}

void TZLMapScanner::readSegments(Cursor& cursor) {
  while (cursor.nextIsDigit()) {
    const Address address = cursor.address();
    const std::uint32_t length = cursor.hex();
    const std::string_view line = cursor.restOfLine();
    // The unit name position is made absolute, from the cursor position plus its place in the rest
    // of the line, so it must be taken before skipLine. A missing "M=" gives npos, which nameAt
    // turns into an empty name.
    const std::size_t module = line.find("M=");
    const std::size_t unitName =
        module == std::string_view::npos ? std::string::npos : cursor.position() + module + 2;
    cursor.skipLine();
    // A segment of n bytes holds offsets start .. start + n - 1: the byte after it belongs
    // to the next one.
    if (address.segment != 1 || length == 0) {
      // Only non-empty segment-1 segments are kept. For example, start 0x1000 with length 0x20
      // ends at 0x101F.
      continue;
    }
    const std::uint32_t end = address.offset + (length - 1);
    segments_.push_back({address.offset, end, unitName});
    // The highest segment end bounds the line offsets that offerLine accepts.
    topValidOffset_ = std::max(topValidOffset_, end);
  }
}

void TZLMapScanner::readPublicsByValue(Cursor& cursor) {
  while (cursor.nextIsDigit()) {
    const Address address = cursor.address();
    const std::size_t name = cursor.name();
    // Publics in other segments are read but dropped.
    if (address.segment == 1) {
      procedures_.push_back({address.offset, name});
    }
  }
}

void TZLMapScanner::readLineNumbers(Cursor& cursor) {
  // For a header such as "Line numbers for X(Y) ...", pendingSource_ points at "(", and nameAt
  // later returns "Y". A header without "(" records no source.
  cursor.advance(kLineNumbersPrefix.size());
  cursor.skipBlanks();
  const std::string_view header = cursor.restOfLine();
  const std::size_t open = header.find('(');
  pendingSource_ = open == std::string_view::npos
                       ? std::nullopt
                       : std::optional<std::size_t>(cursor.position() + open);
  cursor.skipLine();
  while (cursor.nextIsDigit()) {
    // Each row is a decimal line number followed by an address.
    const std::uint32_t line = cursor.decimal();
    offerLine(cursor.address(), line);
  }
}

void TZLMapScanner::offerLine(const Address& address, std::uint32_t line) {
  // The first offered line is always accepted. Each later line must have a non-zero offset, lie at
  // or below topValidOffset_, share the last accepted line's segment, and come strictly after its
  // offset; otherwise it is only counted. lastAccepted_ carries over between blocks, so lines_
  // stays in ascending order for upper_bound.
  if (lastAccepted_ &&
      (address.offset == 0 || address.offset > topValidOffset_ ||
       address.segment != lastAccepted_->segment || address.offset <= lastAccepted_->offset)) {
    ++lineErrors_;
    return;
  }
  lastAccepted_ = address;
  lines_.push_back({address.offset, line});
  // A block's source is tied to its first accepted line only. If none of its lines is accepted,
  // the next block's header replaces it.
  if (pendingSource_) {
    sources_.push_back({address.offset, *pendingSource_});
    pendingSource_.reset();
  }
}

std::string TZLMapScanner::nameAt(std::size_t position) const {
  const std::string_view all = text();
  // A position past the text, npos included, gives an empty name.
  if (position >= all.size()) {
    return {};
  }
  std::string_view rest = all.substr(position);
  // A name in parentheses runs to ")" or the line end; any other name stops at a blank or "(".
  if (rest[0] == '(') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find_first_of(")\r\n")));
  }
  return std::string(rest.substr(0, rest.find_first_of(" \t\r\n\v\f(")));
}

const TZLMapScanner::Segment* TZLMapScanner::segmentAt(std::uint32_t offset) const {
  // Searched from the last segment back, so on overlap the segment listed later wins.
  for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
    if (offset >= it->start && offset <= it->end) {
      return &*it;
    }
  }
  return nullptr;
}

const TZLMapScanner::OffsetEntry* TZLMapScanner::entryAt(const std::vector<OffsetEntry>& table,
                                                         std::uint32_t offset) const {
  const std::optional<std::uint32_t> unitStart = UnitStartAt(offset);
  if (!unitStart) {
    return nullptr;
  }
  // The entry before the first one above the offset is the last at or below it. It is rejected if
  // it starts before the segment that holds the offset. For example, with a segment starting at
  // 0x2000 and the last procedure at 0x1F00, offset 0x2010 finds nothing. Every table must be
  // sorted by offset.
  const auto after = std::upper_bound(
      table.begin(), table.end(), offset,
      [](std::uint32_t value, const OffsetEntry& entry) { return value < entry.offset; });
  if (after == table.begin()) {
    return nullptr;
  }
  const OffsetEntry& entry = *(after - 1);
  return entry.offset >= *unitStart ? &entry : nullptr;
}

std::optional<std::uint32_t> TZLMapScanner::UnitStartAt(std::uint32_t offset) const {
  const Segment* segment = segmentAt(offset);
  return segment ? std::optional<std::uint32_t>(segment->start) : std::nullopt;
}

std::string TZLMapScanner::UnitNameAt(std::uint32_t offset) const {
  const Segment* segment = segmentAt(offset);
  return segment ? nameAt(segment->unitName) : std::string();
}

std::optional<NameAtOffset> TZLMapScanner::ProcedureNameAt(std::uint32_t offset) const {
  const OffsetEntry* entry = entryAt(procedures_, offset);
  if (entry == nullptr) {
    return std::nullopt;
  }
  // The second field is the distance from the procedure's start to the offset.
  return NameAtOffset{nameAt(entry->value), offset - entry->offset};
}

LineAtOffset TZLMapScanner::LineNumberAt(std::uint32_t offset) const {
  const OffsetEntry* entry = entryAt(lines_, offset);
  if (entry == nullptr) {
    return {};
  }
  // A miss returns a default LineAtOffset.
  return {static_cast<std::int32_t>(entry->value), offset - entry->offset};
}

std::string TZLMapScanner::SourceNameAt(std::uint32_t offset) const {
  const OffsetEntry* entry = entryAt(sources_, offset);
  return entry ? nameAt(entry->value) : std::string();
}

}  // namespace zentralog
