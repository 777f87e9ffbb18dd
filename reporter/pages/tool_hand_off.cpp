// The record of the development-tool hand-off.
#include <algorithm>
#include <cstring>

#include "reporter/pages/tool_hand_off.h"

namespace zentralog {

namespace {

// Copies at most 89 bytes and writes no terminator itself. The record arrives zero-filled, so the
// byte after the text stays 0.
void putText(std::uint8_t* field, const std::string& text) {
  const std::size_t length = std::min(text.size(), kToolTextField - 1);
  std::memcpy(field, text.data(), length);
}

void putLittleEndian(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

std::array<std::uint8_t, kToolRecordSize> toolHandOffRecord(const SourceLocation& location) {
  // Zero-filled, so the first 90-byte field stays empty. The four text fields end at byte 360, and
  // the four 32-bit numbers fill bytes 360 to 375.
  std::array<std::uint8_t, kToolRecordSize> record{};
  putText(record.data() + kToolTextField, location.unit);
  putText(record.data() + 2 * kToolTextField, location.className);
  putText(record.data() + 3 * kToolTextField, location.procedure);
  std::uint8_t* numbers = record.data() + 4 * kToolTextField;
  putLittleEndian(numbers, static_cast<std::uint32_t>(location.line));
  putLittleEndian(numbers + 4, static_cast<std::uint32_t>(location.offset));
  std::uint64_t date = 0;
  static_assert(sizeof date == sizeof location.compilationDate);
  // The date's bytes are copied as they lie in memory into a 64-bit integer. That integer is then
  // written as its low and its high half, each little-endian.
  std::memcpy(&date, &location.compilationDate, sizeof date);
  putLittleEndian(numbers + 8, static_cast<std::uint32_t>(date));
  putLittleEndian(numbers + 12, static_cast<std::uint32_t>(date >> 32));
  return record;
}

}  // namespace zentralog
