/*
 * Reads a binary debug-info image held in memory and maps a code offset to its unit name, source
 * name, procedure name and line number. The constructor checks the header and optional checksum
 * once, and every lookup returns nothing for an image that failed. Tables are rows of numbers
 * stored as differences to the previous row. The unit and source tables are rescanned on each
 * lookup for the last row at or before the offset. The symbol and line tables are decoded once, on
 * first use, into vectors searched from the end.
 */
#include "reporter/debuginfo/bin_debug_scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "reporter/debuginfo/byte_reader.h"

namespace zentralog {

namespace {

constexpr std::uint32_t kSignature = 0x4742444A;  // "JDBG"
constexpr std::size_t kHeaderSize = 35;
constexpr std::uint32_t kTableEnd = 0x7FFFFFFF;
constexpr std::size_t kMaxNameLength = 255;

// Unsigned numbers in 7-bit groups, least significant first, bit 7 on all but the last.
class NumberReader {
 public:
  // A negative start, meaning an absent table, puts the position at the end, so the first read
  // gives nullopt.
  NumberReader(std::span<const std::uint8_t> data, std::int32_t start)
      : data_(data), position_(start < 0 ? data.size() : static_cast<std::size_t>(start)) {}

  // nullopt at the end of the data or for a number longer than 32 bits.
  std::optional<std::uint32_t> next() {
    std::uint32_t value = 0;
    // At most five groups are read; a fifth byte with bit 7 still set gives nullopt.
    for (unsigned shift = 0; shift < 35; shift += 7) {
      if (position_ >= data_.size()) {
        return std::nullopt;
      }
      const std::uint8_t byte = data_[position_++];
      value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        return value;
      }
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t position_;
};

// Calls `visit` with the running values of each row of a table whose rows are `Columns`
// numbers stored as differences to the previous row. The table ends at the end marker in
// the first column, or before the first row that the data cuts short.
template <std::size_t Columns, typename Visit>
void forEachDeltaRow(std::span<const std::uint8_t> data, std::int32_t start, Visit visit) {
  NumberReader numbers(data, start);
  std::array<std::uint32_t, Columns> row{};
  for (;;) {
    std::array<std::uint32_t, Columns> step;
    for (std::size_t column = 0; column < Columns; ++column) {
      const std::optional<std::uint32_t> value = numbers.next();
      // A row is applied only when it is complete, so a missing value in any column ends the table
      // without calling visit. For example, rows (10,5) and (4,1) are visited as (10,5) and then
      // (14,6).
      if (!value || (column == 0 && *value == kTableEnd)) {
        return;
      }
      step[column] = *value;
    }
    for (std::size_t column = 0; column < Columns; ++column) {
      row[column] += step[column];
    }
    visit(row);
  }
}

// Values 1 to 10 map to '0' to '9', 11 to 36 map to 'A' to 'Z', and 37 to 62 map to 'a' to 'z';
// anything else becomes '_'.
char packedCharacter(std::uint32_t value) {
  if (value <= 10) {
    return static_cast<char>('0' + value - 1);
  }
  if (value <= 36) {
    return static_cast<char>('A' + value - 11);
  }
  if (value <= 62) {
    return static_cast<char>('a' + value - 37);
  }
  return '_';
}

}  // namespace

TZLBinDebugScanner::TZLBinDebugScanner(std::span<const std::uint8_t> data) : data_(data) {
  validFormat_ = checkFormat();
}

bool TZLBinDebugScanner::checkFormat() {
  // The checksum sums whole 32-bit words, so the size must be a multiple of 4 as well as hold the
  // 35-byte header.
  if (data_.size() < kHeaderSize || data_.size() % 4 != 0) {
    return false;
  }
  ByteReader reader(data_);
  const std::uint32_t signature = *reader.u32();
  const std::uint8_t version = *reader.u8();
  header_ = {*reader.i32(), *reader.i32(), *reader.i32(), *reader.i32(), *reader.i32()};
  reader.i32();  // module name
  const std::uint32_t checksum = *reader.u32();
  const bool checksumPresent = *reader.u8() != 0;
  if (signature != kSignature || version != 1) {
    return false;
  }
  if (!checksumPresent) {
    return true;
  }
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < data_.size(); at += 4) {
    std::uint32_t word;
    std::memcpy(&word, data_.data() + at, sizeof(word));
    sum += word;
  }
  // The stored checksum is itself one of the summed words, so it is subtracted back out. The check
  // passes when the sum of the other words, rotated right by 8 bits, equals the checksum.
  return std::rotr(sum - checksum, 8) == checksum;
}

std::string TZLBinDebugScanner::DecodeName(std::uint32_t number) const {
  if (number == 0 || header_.names < 0) {
    return {};
  }
  // Name numbers are 1-based byte offsets into the name area, so number 1 is its first byte.
  const std::uint64_t start = static_cast<std::uint64_t>(header_.names) + number - 1;
  if (start >= data_.size()) {
    return {};
  }
  std::span<const std::uint8_t> bytes = data_.subspan(static_cast<std::size_t>(start));
  std::string name;
  // A first byte of 1 marks a name of masked bytes ending at a zero byte. A byte equal to the mask
  // is kept as it is, since masking it would give zero.
  if (bytes[0] == 1) {
    for (std::size_t i = 1; i < bytes.size() && bytes[i] != 0 && name.size() < kMaxNameLength;
         ++i) {
      name += static_cast<char>(bytes[i] == 0xAA ? bytes[i] : bytes[i] ^ 0xAA);
    }
    return name;
  }
  // A first byte of 2 adds a leading '@' before the packed characters. Any other first byte is
  // itself the start of the packed characters.
  if (bytes[0] == 2) {
    name = "@";
    bytes = bytes.subspan(1);
  }
  // Six-bit characters taken from the byte stream least significant bit first.
  for (std::size_t bit = 0; bit / 8 < bytes.size() && name.size() < kMaxNameLength; bit += 6) {
    // At bit 12 the window is bytes 1 and 2 and the character is its bits 4 to 9, so a character
    // may straddle two bytes.
    std::uint32_t window = bytes[bit / 8];
    if (bit / 8 + 1 < bytes.size()) {
      window |= static_cast<std::uint32_t>(bytes[bit / 8 + 1]) << 8;
    }
    const std::uint32_t value = (window >> (bit % 8)) & 0x3F;
    if (value == 0) {
      break;
    }
    name += packedCharacter(value);
  }
  return name;
}

std::optional<TZLBinDebugScanner::Pair> TZLBinDebugScanner::lastPairAtOrBefore(
    std::int32_t table, std::uint32_t offset) const {
  std::optional<Pair> found;
  forEachDeltaRow<2>(data_, table, [&found, offset](const std::array<std::uint32_t, 2>& row) {
    // Every row is visited, and the last one at or before `offset` is kept.
    if (row[0] <= offset) {
      found = Pair{row[0], row[1]};
    }
  });
  return found;
}

void TZLBinDebugScanner::buildTables() const {
  if (tablesBuilt_) {
    return;
  }
  // The flag is set before the format check, so an invalid image is not examined again and leaves
  // both tables empty.
  tablesBuilt_ = true;
  if (!validFormat_) {
    return;
  }
  forEachDeltaRow<3>(data_, header_.symbols, [this](const std::array<std::uint32_t, 3>& row) {
    symbols_.push_back({row[0], row[1], row[2]});
  });
  forEachDeltaRow<2>(data_, header_.lineNumbers, [this](const std::array<std::uint32_t, 2>& row) {
    lines_.push_back({row[0], row[1]});
  });
}

std::optional<std::uint32_t> TZLBinDebugScanner::UnitStartAt(std::uint32_t offset) const {
  if (!validFormat_) {
    return std::nullopt;
  }
  const std::optional<Pair> unit = lastPairAtOrBefore(header_.units, offset);
  return unit ? std::optional<std::uint32_t>(unit->offset) : std::nullopt;
}

std::string TZLBinDebugScanner::UnitNameAt(std::uint32_t offset) const {
  if (!validFormat_) {
    return {};
  }
  const std::optional<Pair> unit = lastPairAtOrBefore(header_.units, offset);
  return unit ? DecodeName(unit->value) : std::string();
}

std::string TZLBinDebugScanner::SourceNameAt(std::uint32_t offset) const {
  const std::optional<std::uint32_t> unitStart = UnitStartAt(offset);
  if (!unitStart) {
    return {};
  }
  const std::optional<Pair> source = lastPairAtOrBefore(header_.sourceNames, offset);
  // A source name that starts before the unit's start belongs to an earlier unit and is not
  // reported.
  return source && source->offset >= *unitStart ? DecodeName(source->value) : std::string();
}

std::optional<NameAtOffset> TZLBinDebugScanner::ProcedureNameAt(std::uint32_t offset) const {
  buildTables();
  const std::optional<std::uint32_t> unitStart = UnitStartAt(offset);
  for (auto it = symbols_.rbegin(); it != symbols_.rend(); ++it) {
    if (it->offset <= offset) {
      // When the nearest symbol at or before `offset` lies in an earlier unit, or no unit covers
      // the offset, there is no procedure.
      if (!unitStart || it->offset < *unitStart) {
        return std::nullopt;
      }
      std::string name = DecodeName(it->firstName);
      if (const std::string second = DecodeName(it->secondName); !second.empty()) {
        // A non-empty second name is joined with a dot, so names A and B give "A.B".
        name += "." + second;
      }
      // The second member is the distance of `offset` from the procedure's start.
      return NameAtOffset{std::move(name), offset - it->offset};
    }
  }
  return std::nullopt;
}

LineAtOffset TZLBinDebugScanner::LineNumberAt(std::uint32_t offset) const {
  buildTables();
  const std::optional<std::uint32_t> unitStart = UnitStartAt(offset);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->offset <= offset) {
      if (!unitStart || it->offset < *unitStart) {
        return {};
      }
      // As with procedures, a line is given with the distance of `offset` from the start of that
      // line's code.
      return {static_cast<std::int32_t>(it->line), offset - it->offset};
    }
  }
  return {};
}

}  // namespace zentralog
