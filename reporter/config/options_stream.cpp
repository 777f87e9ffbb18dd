/*
 * Encodes and decodes options-stream fields. The writer appends little-endian bytes to a vector
 * that the caller owns. The reader walks a span with a moving position and throws StreamTruncated
 * before any read would pass the end. Texts carry an i32 length and XORed bytes, so putText and
 * getText must be used as a pair.
 */
#include "reporter/config/options_stream.h"

namespace zentralog {

void OptionsStreamWriter::putLittleEndian(std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    // Byte i holds bits 8i to 8i+7 and bits above `width` are dropped; 0x1234 with width 2 gives
    // 34 12.
    out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void OptionsStreamWriter::putText(std::string_view text) {
  putI32(static_cast<std::int32_t>(text.size()));
  for (char c : text) {
    out_.push_back(static_cast<std::uint8_t>(c) ^ kTextXorKey);
  }
}

std::span<const std::uint8_t> OptionsStreamReader::getBytes(std::size_t count) {
  // The check comes before the position moves, so a failed read leaves the reader where it was.
  if (count > remaining()) {
    throw StreamTruncated();
  }
  const std::span<const std::uint8_t> bytes = data_.subspan(position_, count);
  position_ += count;
  return bytes;
}

std::uint64_t OptionsStreamReader::getLittleEndian(int width) {
  const std::span<const std::uint8_t> bytes = getBytes(static_cast<std::size_t>(width));
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= std::uint64_t{bytes[static_cast<std::size_t>(i)]} << (8 * i);
  }
  return value;
}

std::string OptionsStreamReader::getText() {
  const std::int32_t length = getI32();
  // Only the 4 length bytes are consumed here; a length field of 0xFFFFFFFF reads as -1 and gives
  // an empty text.
  if (length <= 0) {
    return {};
  }
  const std::span<const std::uint8_t> bytes = getBytes(static_cast<std::size_t>(length));
  std::string text(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[i] = static_cast<char>(bytes[i] ^ kTextXorKey);
  }
  return text;
}

}  // namespace zentralog
