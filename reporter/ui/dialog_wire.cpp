/*
 * Writes and reads the wire form: numbers go out byte by byte from the lowest, texts as a 32-bit
 * length and their bytes, lists as a 32-bit count and their texts. Each read is checked by take(),
 * which fails for good once a read would pass the end, so every later read gives 0 or empty.
 */
#include "reporter/ui/dialog_wire.h"

namespace zentralog {

void TWireWriter::putU32(std::uint32_t value) {
  // 0x11223344 is written as 44 33 22 11.
  for (int shift = 0; shift < 32; shift += 8) {
    putU8(static_cast<std::uint8_t>(value >> shift));
  }
}

void TWireWriter::putU64(std::uint64_t value) {
  // Low half first, matching u64().
  putU32(static_cast<std::uint32_t>(value));
  putU32(static_cast<std::uint32_t>(value >> 32));
}

void TWireWriter::putText(std::string_view text) {
  putU32(static_cast<std::uint32_t>(text.size()));
  bytes_.append(text);
}

void TWireWriter::putTexts(const std::vector<std::string>& texts) {
  putU32(static_cast<std::uint32_t>(texts.size()));
  for (const std::string& text : texts) {
    putText(text);
  }
}

bool TWireReader::take(std::size_t count) {
  // Compares size minus position, which cannot underflow as position never passes size; position
  // plus count could overflow for a huge count. take() only checks and does not advance.
  if (!ok_ || bytes_.size() - position_ < count) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t TWireReader::u8() {
  if (!take(1)) {
    return 0;
  }
  return static_cast<std::uint8_t>(bytes_[position_++]);
}

std::uint32_t TWireReader::u32() {
  if (!take(4)) {
    return 0;
  }
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    value |= std::uint32_t{static_cast<std::uint8_t>(bytes_[position_++])} << shift;
  }
  return value;
}

std::uint64_t TWireReader::u64() {
  const std::uint64_t low = u32();
  // The low half is read in its own statement: inside one expression the order of the two u32()
  // calls would be unspecified.
  return low | (std::uint64_t{u32()} << 32);
}

std::string TWireReader::text() {
  const std::uint32_t length = u32();
  if (!take(length)) {
    return {};
  }
  std::string value(bytes_.substr(position_, length));
  position_ += length;
  return value;
}

std::vector<std::string> TWireReader::texts() {
  const std::uint32_t count = u32();
  std::vector<std::string> values;
  // Each text takes at least its 4-byte length: a count beyond that is damaged.
  if (!take(std::size_t{count} * 4)) {
    return values;
  }
  values.reserve(count);
  // Stops at the first text that fails.
  for (std::uint32_t i = 0; i < count && ok_; ++i) {
    values.push_back(text());
  }
  return values;
}

}  // namespace zentralog
